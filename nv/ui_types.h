// Plain types of the immediate-mode widget toolkit: rectangles, groups,
// mouse-button states and the special-key codes.
#pragma once

namespace nv {

// Window pixels, y upward; a width or height of 0 means automatic size.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Automatic position and size.
extern const Rect nullRect;

// A run of a text's characters: `length` of them from index `first`.
struct TextSpan {
    int first = 0;
    int length = 0;
};

enum GroupFlags {
    GroupLayoutAbsolute = 0x0001,
    GroupLayoutVertical = 0x0002,
    GroupLayoutHorizontal = 0x0004,
    GroupLayoutMask = 0x0007,
    GroupAlignLeft = 0x0010,
    GroupAlignRight = 0x0020,
    GroupAlignTop = 0x0040,
    GroupAlignBottom = 0x0080,
    GroupAlignMask = 0x00F0,
    GroupParentLeft = 0x0100,
    GroupParentRight = 0x0200,
    GroupParentTop = 0x0400,
    GroupParentBottom = 0x0800,
    GroupNoSpace = 0x1000,
    GroupNoMargin = 0x2000,
    GroupDefault = 0x4000,
    GroupForce = 0x8000,
};

// One level of the layout stack; bounds grow as widgets are placed.
struct Group {
    Rect bounds;
    int flags = 0;
    int margin = 0;
    int space = 0;
};

enum ButtonFlags {
    ButtonActive = 0x01,    // down, or went up during this frame
    ButtonPressed = 0x02,   // went down during this frame
    ButtonReleased = 0x04,  // went up during this frame
    ModShift = 0x08,
    ModAlt = 0x10,
    ModCtrl = 0x20,
};

struct ButtonState {
    int state = 0;  // ButtonFlags
    int time = 0;   // clock() at the last press
    int x = 0;      // position of the last press, y upward
    int y = 0;
};

// Special keys as the widgets see them.
enum UIKey {
    KeyF1 = 0x80,
    KeyF2,
    KeyF3,
    KeyF4,
    KeyF5,
    KeyF6,
    KeyF7,
    KeyF8,
    KeyF9,
    KeyF10,
    KeyF11,
    KeyF12,
    KeyLeft,
    KeyUp,
    KeyRight,
    KeyDown,
    KeyPageUp,
    KeyPageDown,
    KeyHome,
    KeyEnd,
    KeyInsert,
};

}  // namespace nv
