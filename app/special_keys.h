// The window toolkit's special-key codes as the widgets see them.
#pragma once

// F1..F12 (1..12) and the cursor block (100..108) to nv::KeyF1.. and
// nv::KeyLeft..; every other code to 0.
unsigned char specialKeyMap(int key);

// freeglut on X11 reports Shift, Ctrl and Alt themselves as special keys;
// these are dropped before any event is built.
bool isModifierKeyCode(int key);
