/*
 * Turns each freeglut callback into an event record, with the current modifiers where freeglut
 * supplies them, and passes it to processEvent.
 */
#include "window_callbacks.h"

#include <GL/freeglut.h>

#include "glut_key_codes.h"
#include "ui_event.h"
#include "viewer.h"
#include "viewer_handlers.h"

void reshapeCallback(int w, int h)
{
    varRef event = reshapeEvent(w, h);
    // Reshape reaches the viewer directly before routing, so the size is stored even while a
    // progress box or dialog swallows the event; when routed to the viewer it is applied a second
    // time.
    if (viewer) onReshape(*viewer, w, h);
    processEvent(event);
}

void displayCallback()
{
    varRef event = displayEvent();
    processEvent(event);
}

void keyboardCallback(unsigned char key, int x, int y)
{
    varRef event = keyboardEvent(key, x, y, glutGetModifiers());
    processEvent(event);
}

void specialCallback(int key, int x, int y)
{
    // Keys with no widget code are dropped before any record is built.
    if (isDroppedSpecialKey(key)) return;
    varRef event = specialKeyEvent(key, x, y, glutGetModifiers());
    processEvent(event);
}

void motionCallback(int x, int y)
{
    varRef event = motionEvent(x, y);
    processEvent(event);
}

void mouseCallback(int button, int state, int x, int y)
{
    varRef event = mouseEvent(button, state, x, y, glutGetModifiers());
    processEvent(event);
}

void dialsCallback(int dial, int value)
{
    varRef event = dialEvent(dial, value);
    processEvent(event);
}
