// Left-button tests and the focus release shared by the widgets.
#pragma once

#include "ui_context.h"

namespace nv {

inline const ButtonState& leftButton(const UIContext& ui)
{
    return ui.mouseButtons[0];
}

inline bool leftPressed(const UIContext& ui)
{
    return (leftButton(ui).state & ButtonPressed) != 0;
}

inline bool leftReleased(const UIContext& ui)
{
    return (leftButton(ui).state & ButtonReleased) != 0;
}

inline bool cursorIn(const UIContext& ui, const Rect& r)
{
    return UIContext::containsPoint(r, ui.cursorX, ui.cursorY);
}

// A click: the left button went up this frame over r, which was down.
inline bool clicked(const UIContext& ui, const Rect& r, bool down)
{
    return leftReleased(ui) && down && cursorIn(ui, r);
}

inline void releaseFocus(UIContext& ui)
{
    ui.hasFocus = false;
    ui.focusCaretPos = -1;
}

}  // namespace nv
