// The horizontal slider: a press anywhere on it jumps the value to the
// cursor, and the knob follows the drag.
#include <algorithm>
#include <cmath>

#include "ui_context.h"

namespace nv {

bool UIContext::horizontalSlider(const Rect& rect, float min, float max, float* value, int style)
{
    float unused = min;
    float& v = value ? *value : unused;
    float f = (v - min) / (max - min);
    f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    Rect rs;
    Rect rc;
    const Rect r = layoutRect(painter->horizontalSliderRect(rect, rs, f, rc));
    bool changed = false;
    if (focusInRect(r)) {
        mouseCaptured = true;
        const int xs = static_cast<int>(r.x + rs.x + rc.w * 0.5);
        const int d = std::clamp(cursorX - xs, 0, std::max(rs.w, 0));
        rc.x = d;
        const float along = rs.w > 0 ? static_cast<float>(d) / rs.w : 0.0f;
        const float next = min + along * (max - min);
        if (std::fabs(next - v) > 0.001f * (max - min)) {
            v = next;
            changed = true;
        }
    }
    painter->drawHorizontalSlider(r, rs, f, rc, mouseInRect(r), style);
    return changed;
}

}  // namespace nv
