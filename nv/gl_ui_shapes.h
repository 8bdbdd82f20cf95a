// The painter's shapes as a few triangle strips each: rounded rectangles and
// frames, flat rectangles and the stroked symbols, gathered in the painter's
// frame batch or drawn at once with its shape program. Colours are indices
// into the painter's colour table.
#pragma once

#include "ui_types.h"

namespace nv {

class GLUIPainter;

constexpr int kBorderColor = 16;
constexpr int kTextColor = 20;
constexpr int kNoColor = 32;

void drawRoundedRect(GLUIPainter& p, const Rect& r, int cx, int cy, int fill, int border);
// The rounded rectangle's border only: its inside stays empty.
void drawRoundedFrame(GLUIPainter& p, const Rect& r, int cx, int cy, int border);
void drawFlatRect(GLUIPainter& p, const Rect& r, int fill, int border);
// Rounded with border 16 when cx + cy is not 0, else flat.
void drawBackground(GLUIPainter& p, const Rect& r, int color, int cx, int cy);
// A rounded rectangle in the knob colours.
void drawRoundedKnob(GLUIPainter& p, const Rect& r, int cx, int cy, bool isHover, bool isOn);

// Symbols in a cell r with stroke half-width d, border 16.
void drawDownChevron(GLUIPainter& p, const Rect& r, int d, int fill);
void drawUpChevron(GLUIPainter& p, const Rect& r, int d, int fill);
void drawMinus(GLUIPainter& p, const Rect& r, int d, int fill);
void drawPlus(GLUIPainter& p, const Rect& r, int d, int fill);
// A disc of radius w / 2.
void drawCircle(GLUIPainter& p, const Rect& r, int fill);

}  // namespace nv
