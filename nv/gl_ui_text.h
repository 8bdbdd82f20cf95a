// Bitmap text of the painter: GLUT's Helvetica 12 as its bitmaps draw it,
// either as glyph quads in the painter's frame batch or through the
// painter's 128 glyph display lists, one glCallLists per line.
#pragma once

#include "text_metrics.h"
#include "ui_types.h"

namespace nv {

class GLUIPainter;

constexpr int kLinePitch = 16;

// glutBitmapWidth of every byte in Helvetica 12 (read once; GLUT must be up).
const GlyphWidths& helvetica12Widths();

// nbLines below 2: the whole text on one line at (x + 1, y + 4); else line
// by line from the top, 16 pixels apart. Bytes from 128 draw nothing. A line
// whose start lies outside the frame's window draws nothing (as a bitmap at
// an invalid raster position). Batched glyphs take color; the display lists
// draw in the current colour.
void drawText(GLUIPainter& p, int x, int y, const char* text, int nbLines, const float color[4]);
// The raster position (x, y) is valid: it lies inside the window's pixel
// projection, edges included.
bool rasterPositionValid(const Rect& window, int x, int y);
// Text in the text colour at r's origin, and the caret bar before character
// caretPos unless it is -1.
void drawTextWithCaret(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos);
// One line of `length` bytes in the text colour at r's origin, and the caret
// bar before character caretPos of them unless it is -1.
void drawTextRunWithCaret(GLUIPainter& p, const Rect& r, const char* text, int length, int caretPos);
// drawTextWithCaret over a flat highlight 24 + isHover + 2 x isOn when either
// is set.
void drawHighlightedText(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos, bool isHover,
                         bool isOn);

}  // namespace nv
