/*
 * Holds the widget context's input between frames: the cursor in y-up window coordinates, three
 * mouse buttons with press and release flags, and a key buffer. Input callbacks record events.
 * begin opens a frame with the window as an absolute group, and end clears the one-frame flags and
 * the keys, so each press and release is seen by a single frame.
 */
#include "ui_context.h"

#include <ctime>

namespace nv {

UIContext::UIContext(UIPainter& p)
    : painter(&p),
      groupIndex(0),
      groups(),
      window(),
      cursorX(0),
      cursorY(0),
      mouseButtons(),
      keyBuffer(),
      keyCount(0),
      focusCaretPos(-1),
      focusX(0),
      focusY(0),
      hasFocus(false),
      mouseCaptured(false),
      focusShownFrom(0)
{
}

void UIContext::reshape(int w, int h)
{
    window = {0, 0, w, h};
}

void UIContext::mouseMotion(int x, int y)
{
    cursorX = x;
    // Window y grows downward; subtracting from the window height makes it grow upward, so y 0 in
    // a 480-high window gives 480.
    cursorY = window.h - y;
}

void UIContext::setCursor(int x, int y)
{
    mouseMotion(x, y);
}

void UIContext::keyboard(unsigned char key, int x, int y)
{
    mouseMotion(x, y);
    // Keys beyond the buffer's size before the next frame are dropped.
    if (keyCount >= static_cast<int>(sizeof keyBuffer)) return;
    keyBuffer[keyCount++] = key;
}

void UIContext::mouse(int button, int isDown, int modifiers, int x, int y)
{
    mouseMotion(x, y);
    // Only buttons 0 to 2 are tracked, but the cursor moves for every button.
    if (button < 0 || button > 2) return;
    ButtonState& b = mouseButtons[button];
    const int mods = modifiers & (ModShift | ModAlt | ModCtrl);
    if (isDown == 1) {
        // A press sets Active and Pressed and records where and when. An isDown value other than 0
        // or 1 only moves the cursor.
        b.state = mods | ButtonActive | ButtonPressed;
        b.time = static_cast<int>(clock());
        b.x = cursorX;
        b.y = cursorY;
    } else if (isDown == 0) {
        // A release keeps the press position, so focusInRect still tests where the press began.
        b.state = mods | ButtonActive | ButtonReleased;
    }
}

void UIContext::begin()
{
    painter->begin(window);
    groupIndex = 0;
    excessGroups = 0;
    groups[0] = {window, GroupLayoutAbsolute, painter->groupMargin(), painter->widgetSpacing()};
}

void UIContext::end()
{
    painter->end();
    // Capture ends once the left button's release has been seen by a frame.
    if (mouseButtons[0].state & ButtonReleased) mouseCaptured = false;
    for (ButtonState& b : mouseButtons) {
        // A released button goes idle, and a held one keeps Active but loses Pressed, so Pressed
        // lasts exactly one frame.
        if (b.state & ButtonReleased)
            b.state = 0;
        else
            b.state &= ~ButtonPressed;
    }
    keyCount = 0;
}

bool UIContext::containsPoint(const Rect& r, int px, int py)
{
    return r.x <= px && px < r.x + r.w && r.y <= py && py < r.y + r.h;
}

bool UIContext::focusInRect(const Rect& r) const
{
    // While focus is held the focus point decides; otherwise the left button's press point
    // decides, and only while the button is active.
    if (hasFocus) return containsPoint(r, focusX, focusY);
    const ButtonState& left = mouseButtons[0];
    return (left.state & ButtonActive) && containsPoint(r, left.x, left.y);
}

bool UIContext::mouseInRect(const Rect& r) const
{
    const bool over = containsPoint(r, cursorX, cursorY);
    // While the mouse is captured, hover also needs the rect to hold the press point, so only the
    // captured widget shows hover.
    return mouseCaptured ? over && focusInRect(r) : over;
}

}  // namespace nv
