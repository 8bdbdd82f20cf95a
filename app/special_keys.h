// freeglut's special keys as the widgets see them.
#pragma once

// Function keys to nv::KeyF1.., the arrows, paging, Home, End and Insert to
// nv::KeyLeft..; anything else to 0.
unsigned char specialKeyMap(int key);

// Keys the widgets have no code for. freeglut on X11 also reports Num Lock,
// Begin, Delete, Shift, Ctrl, Alt and Super as special keys; they are dropped
// before an event is built, since the widgets would take them as key 0.
bool isDroppedSpecialKey(int key);
