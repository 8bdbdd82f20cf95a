// The progress message box: one line of text and a bar, drawn at once by
// long operations that run inside a window handler.
#pragma once

#include <memory>
#include <string>

struct MessBox;
using MessDrawFn = void (*)(MessBox& box);

struct MessBox {
    int width = 0;        // window size when the box was opened
    int height = 0;
    std::string text;
    float progress = 0;   // 0 empty bar, 1 full
    MessDrawFn draw = nullptr;  // called after every change; null draws nothing
};

// The open box; empty while there is none.
extern std::unique_ptr<MessBox> messBox;

// Opens a new box (closing an open one first) sized from the current window,
// drawn by `draw`. MessInit opens one drawn with MessDraw.
void MessOpen(MessDrawFn draw);
void MessInit();
void MessDestroy();
// Both do nothing while no box is open.
void MessText(const char* text);
void MessProgress(float fraction);

// Drawing with GL and the GLUT bitmap font (library app_mess_draw).
void MessDraw(MessBox& box);
void drawStripRect(float x0, float x1, float y0, float y1);
