// Which run of a line edit's text its text rect shows: all of the text when
// it fits; otherwise whole characters only, the end of the text while the
// edit has no caret, and a run that keeps the caret in view while it has one.
#pragma once

#include "ui_painter.h"
#include "ui_types.h"

namespace nv {

// The run from `first`, in a text rect `width` pixels wide, moved as little
// as needed to show the caret and to leave no room unused after the end of
// the text (first and caret at the end: the run that ends with the text).
TextSpan caretInView(UIPainter& metrics, const char* text, int width, int first, int caret);

}  // namespace nv
