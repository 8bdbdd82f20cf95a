// The window toolkit's special keys and modifiers as the widgets see them.
#pragma once

// F1..F12 (1..12) and the cursor block (100..108) to nv::KeyF1.. and
// nv::KeyLeft..; every other code to 0.
unsigned char specialKeyMap(int key);

// The toolkit's modifier bits (shift 1, ctrl 2, alt 4) as the widgets'
// ModShift, ModCtrl, ModAlt.
int widgetModifiers(int mod);

// A special key without a widget key is dropped before any event is built.
// freeglut on X11 reports Num Lock (109), Begin (110), Delete (111), Shift,
// Ctrl, Alt (112..117) and Super (118, 119) as special keys; passed on they
// would reach the widgets as key 0.
bool isDroppedSpecialKey(int key);
