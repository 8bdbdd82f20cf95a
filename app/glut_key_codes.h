// Key codes for freeglut's special keys.
#pragma once

// F1..F12 become nv::KeyF1..nv::KeyF12; the arrows, Page Up, Page Down, Home,
// End and Insert become nv::KeyLeft..nv::KeyInsert. Any other key gives 0.
unsigned char specialKeyMap(int key);

// True for a key with no widget code. On X11 freeglut also sends Num Lock,
// Begin, Delete and the modifier keys through the special-key callback; they
// are ignored, because a widget would read code 0 as a typed character.
bool isDroppedSpecialKey(int key);
