// Widgets without lists or editing: label, buttons, list item, texture view.
#include "ui_context.h"
#include "ui_input_rules.h"

namespace nv {

void UIContext::label(const Rect& rect, const char* text, int style)
{
    Rect rt;
    int nbLines = 0;
    // The painter sizes the label and fills rt and nbLines; layoutRect gives the placed rect.
    const Rect r = layoutRect(painter->labelRect(rect, text, rt, nbLines));
    painter->drawLabel(r, text, rt, nbLines, mouseInRect(r), style);
}

bool UIContext::button(const Rect& rect, const char* text, bool* state, int style)
{
    Rect rt;
    const Rect r = layoutRect(painter->buttonRect(rect, text, rt));
    // down means the press point (or the focus point) lies in the widget; hover means the cursor
    // does.
    const bool down = focusInRect(r);
    const bool hover = mouseInRect(r);
    // Without a state a push button looks pressed while it is held over it.
    const bool on = state ? *state : (leftButton(*this).state & ButtonActive) && down && hover;
    painter->drawButton(r, text, rt, on, hover, down, style);
    // After a press inside, the mouse is captured, so until release only widgets that also hold
    // the press point show hover.
    if (down) mouseCaptured = true;
    if (!clicked(*this, r, down)) return false;
    // A click toggles a given state; without a state the button only reports the click.
    if (state) *state = !*state;
    return true;
}

bool UIContext::checkButton(const Rect& rect, const char* text, bool* state, int style)
{
    Rect rt;
    Rect rc;
    const Rect r = layoutRect(painter->checkRect(rect, text, rt, rc));
    const bool down = focusInRect(r);
    const bool hover = mouseInRect(r);
    // A null state draws the check as off.
    painter->drawCheckButton(r, text, rt, rc, state && *state, hover, down, style);
    if (down) mouseCaptured = true;
    if (!clicked(*this, r, down)) return false;
    if (state) *state = !*state;
    return true;
}

bool UIContext::radioButton(int reference, const Rect& rect, const char* text, int* selected, int style)
{
    Rect rt;
    Rect rr;
    const Rect r = layoutRect(painter->radioRect(rect, text, rt, rr));
    const bool down = focusInRect(r);
    const bool hover = mouseInRect(r);
    // The button is drawn selected when *selected equals its reference, and a click writes the
    // reference there.
    painter->drawRadioButton(r, text, rt, rr, selected && *selected == reference, hover, down, style);
    if (down) mouseCaptured = true;
    if (!clicked(*this, r, down)) return false;
    if (selected) *selected = reference;
    return true;
}

bool UIContext::listItem(int index, const Rect& rect, const char* text, int* selected, int style)
{
    Rect rt;
    const Rect r = layoutRect(painter->itemRect(rect, text, rt));
    const bool hover = mouseInRect(r);
    painter->drawListItem(r, text, rt, selected && *selected == index, hover, style);
    // A list item reports hover rather than a click and takes no capture.
    return hover;
}

void UIContext::textureView(const Rect& rect, int texture, Rect& zoomRect, int mipLevel, const float texelScale[4],
                            const float texelOffset[4], const int texelSwizzling[4], int style)
{
    Rect rt;
    const Rect r = layoutRect(painter->textureViewRect(rect, rt));
    // An empty zoom (zero width or height) resets to the whole image, {0, 0, rt.w, rt.h}, and the
    // reset is written back to the caller.
    if (zoomRect.w == 0 || zoomRect.h == 0) zoomRect = {0, 0, rt.w, rt.h};
    painter->drawTextureView(r, texture, rt, zoomRect, mipLevel, texelScale, texelOffset, texelSwizzling, style);
}

}  // namespace nv
