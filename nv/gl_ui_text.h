// Bitmap text of the painter: GLUT's Helvetica 12 through the painter's 128
// glyph display lists, one glCallLists per line.
#pragma once

#include "text_metrics.h"
#include "ui_types.h"

namespace nv {

class GLUIPainter;

constexpr int kLinePitch = 16;

// glutBitmapWidth of every byte in Helvetica 12 (read once; GLUT must be up).
const GlyphWidths& helvetica12Widths();

// nbLines below 2: the whole text on one line at (x + 1, y + 4); else line
// by line from the top, 16 pixels apart. Bytes from 128 draw nothing.
void drawText(const GLUIPainter& p, int x, int y, const char* text, int nbLines);
// Text in the text colour at r's origin, and the caret bar before character
// caretPos unless it is -1.
void drawTextWithCaret(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos);
// The same over a flat highlight 24 + isHover + 2 x isOn when either is set.
void drawHighlightedText(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos, bool isHover,
                         bool isOn);

}  // namespace nv
