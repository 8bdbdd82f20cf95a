// The window-toolkit calls the viewer's handlers make, behind plain function
// pointers so that tests can count them or keep the process alive.
#pragma once

struct WindowCalls {
    void (*postRedisplay)();
    void (*fullScreen)();
    void (*reshapeWindow)(int w, int h);
    void (*positionWindow)(int x, int y);
    void (*setCursor)(int shape);
    void (*exitProgram)(int status);
    int (*elapsedMs)();
};

// Set to the freeglut calls and exit().
extern WindowCalls windowCalls;
// The freeglut calls and exit(), for restoring after a test replaced some.
WindowCalls glutWindowCalls();

inline void requestRedisplay() { windowCalls.postRedisplay(); }
