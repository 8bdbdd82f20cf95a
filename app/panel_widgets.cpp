/*
 * Wraps the widget context's check button and horizontal slider in auto-layout (null rectangle),
 * converting the stored value to the slider's float and back.
 */
#include "panel_widgets.h"

#include <cmath>

#include "viewer.h"
#include "window_calls.h"

void redrawingCheck(Viewer& viewer, const char* text, bool* state)
{
    if (viewer.ui.checkButton(nv::nullRect, text, state)) requestRedisplay();
}

bool intSlider(nv::UIContext& ui, float lo, float hi, int& value)
{
    float v = static_cast<float>(value);
    if (!ui.horizontalSlider(nv::nullRect, lo, hi, &v)) return false;
    // Truncation toward zero: 3.9 stores 3, -3.9 stores -3.
    value = static_cast<int>(v);
    return true;
}

bool logSlider(nv::UIContext& ui, float lnLo, float lnHi, float& factor)
{
    // The slider moves over ln(factor) and stores e raised to the result: bounds 0 and ln 10 cover
    // factors 1 to 10; the factor must be positive.
    float v = std::log(factor);
    if (!ui.horizontalSlider(nv::nullRect, lnLo, lnHi, &v)) return false;
    factor = std::exp(v);
    return true;
}
