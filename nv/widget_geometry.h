// The widgets' rectangles: default sizes and inner rects (text, box, rail,
// knob, item, arrow cell), measured through a painter's text metrics. Every
// out-rect is relative to the widget's own origin.
#pragma once

#include "ui_painter.h"
#include "ui_types.h"

namespace nv {

Rect labelGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt, int& nbLines);
Rect buttonGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt);
// Check and radio buttons: rc is the box or knob.
Rect checkGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt, Rect& rc);
Rect sliderGeometry(const Rect& r, Rect& rs, float value, Rect& rc);
Rect itemGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt);
Rect listGeometry(UIPainter& metrics, const Rect& r, int numOptions, const char* options[], Rect& ri, Rect& rt);
Rect comboGeometry(UIPainter& metrics, const Rect& r, int numOptions, const char* options[], Rect& rt, Rect& ra);
// The open options list, directly below the combo box rCombo.
Rect comboOptionsGeometry(UIPainter& metrics, const Rect& rCombo, int numOptions, const char* options[], Rect& ri,
                          Rect& rt);
Rect lineEditGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt);
Rect panelGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt, Rect& ra);
Rect textureViewGeometry(const Rect& r, Rect& rt);

// The widest first line among the options (0 when there are none).
int widestOption(UIPainter& metrics, int numOptions, const char* options[]);

}  // namespace nv
