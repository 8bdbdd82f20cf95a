// The list box and the combo box with its open options list.
#include "ui_context.h"
#include "ui_input_rules.h"

namespace nv {

namespace {

// The row under cursor y in a list whose rows of height rowHeight stand from
// the top of the box; the strip below the last row counts as the last row.
// -1 above row 0 and wherever no row could be meant.
int rowAt(const Rect& box, const Rect& ri, int count, int cursorY)
{
    if (ri.h <= 0) return -1;
    const int row = count - 1 + (box.y + ri.y - cursorY) / ri.h;
    return row >= 0 && row < count ? row : -1;
}

}  // namespace

bool UIContext::listBox(const Rect& rect, int numItems, const char* items[], int* selected, int style)
{
    Rect ri;
    Rect rt;
    const Rect r = layoutRect(painter->listRect(rect, numItems, items, ri, rt));
    const bool down = focusInRect(r);
    const int hovered = mouseInRect(r) ? rowAt(r, ri, numItems, cursorY) : -1;
    const int sel = selected ? *selected : -1;
    painter->drawListBox(r, numItems, items, ri, rt, sel, hovered, style);
    if (down) mouseCaptured = true;
    if (!clicked(*this, r, down) || hovered == sel) return false;
    if (selected) *selected = hovered;
    return true;
}

bool UIContext::comboBox(const Rect& rect, int numOptions, const char* options[], int* selected, int style)
{
    Rect rt;
    Rect ra;
    const Rect r = layoutRect(painter->comboRect(rect, numOptions, options, *selected, rt, ra));
    const bool down = focusInRect(r);
    const bool hover = mouseInRect(r);
    if (!down) {
        painter->drawComboBox(r, numOptions, options, rt, ra, *selected, hover, false, style);
        return false;
    }
    mouseCaptured = true;
    Rect ri;
    Rect rit;
    const Rect ro = painter->comboOptionsRect(r, numOptions, options, ri, rit);
    const bool overList = cursorIn(*this, ro);
    const int hovered = overList ? rowAt(ro, ri, numOptions, cursorY) : -1;
    painter->drawComboBox(r, numOptions, options, rt, ra, *selected, hover, true, style);
    painter->drawComboOptions(ro, numOptions, options, ri, rit, *selected, hovered, hover, true, style);

    ButtonState& left = mouseButtons[0];
    const bool overBox = cursorIn(*this, r);
    if (!hasFocus) {
        // Released over the box: the list stays open.
        if (leftReleased(*this) && overBox) {
            hasFocus = true;
            focusX = left.x;
            focusY = left.y;
        }
    } else if (leftReleased(*this) && (overBox || overList)) {
        releaseFocus(*this);
        left.x = focusX;
        left.y = focusY;
    } else if (leftPressed(*this) && overList) {
        left.x = focusX;
        left.y = focusY;
    } else if ((leftPressed(*this) || leftReleased(*this)) && !overBox && !overList) {
        releaseFocus(*this);
    }
    if (leftReleased(*this) && hovered >= 0) {
        *selected = hovered;
        return true;
    }
    return false;
}

}  // namespace nv
