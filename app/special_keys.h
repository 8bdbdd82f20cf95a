// The window toolkit's special keys and modifiers as the widgets see them.
#pragma once

// F1..F12 (1..12) and the cursor block (100..108) to nv::KeyF1.. and
// nv::KeyLeft..; every other code to 0.
unsigned char specialKeyMap(int key);

// The toolkit's modifier bits (shift 1, ctrl 2, alt 4) as the widgets'
// ModShift, ModCtrl, ModAlt.
int widgetModifiers(int mod);

// freeglut on X11 reports Shift, Ctrl and Alt themselves as special keys;
// these are dropped before any event is built.
bool isModifierKeyCode(int key);
