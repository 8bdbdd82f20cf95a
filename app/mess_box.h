// The viewer's side of the progress box: opening it at the window's size and
// drawing it with GL.
#pragma once

#include "mess_report.h"

// Opens a new box (closing an open one first) sized from the current window,
// drawn by `draw`. MessInit opens one drawn with MessDraw.
void MessOpen(MessDrawFn draw);
void MessInit();

// Drawing with GL and the GLUT bitmap font (library app_mess_draw).
void MessDraw(MessBox& box);
void drawStripRect(float x0, float x1, float y0, float y1);
