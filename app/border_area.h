// The area that the control panel and the open-directory dialog lay out in:
// the window less a border of "-b" pixels on every side.
#pragma once

#include "ui_types.h"

// Borders are held within this many pixels either way, and the area's sizes
// within kAreaLimit: far beyond any window, and small enough that the widget
// layout's sums over the area stay within int (a panel with such a border
// simply lies off the window or is empty).
constexpr int kBorderLimit = 1 << 20;
constexpr int kAreaLimit = 1 << 24;

struct BorderArea {
    nv::Rect frame;   // (b, b, width - 2b, height - 2b)
    int columnLimit;  // height - 2b - 80: the dialog's column height before it wraps
};

// Computed without overflow for every int; exact within the limits.
BorderArea borderArea(int width, int height, int border);
