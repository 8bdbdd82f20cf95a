// Widget rows shared by the control panel's columns.
#pragma once

#include "ui_context.h"

struct Viewer;

// A check button that redraws the window when clicked.
void redrawingCheck(Viewer& viewer, const char* text, bool* state);
// A slider over an int, storing the value truncated toward zero.
bool intSlider(nv::UIContext& ui, float lo, float hi, int& value);
// A slider over the natural logarithm of a positive factor.
bool logSlider(nv::UIContext& ui, float lnLo, float lnHi, float& factor);
