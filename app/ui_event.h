// Window events as value-tree records, and the one routing point.
#pragma once

#include "value_tree.h"

enum UiEventType {
    EVENT_DISPLAY = 0x1001,
    EVENT_KEYBOARD = 0x1003,
    EVENT_SKEYBOARD = 0x1005,
    EVENT_RESHAPE = 0x1007,
    EVENT_MOUSE_BUTTON = 0x1009,
    EVENT_MOUSE_MOTION = 0x1011,
    EVENT_DIAL = 0x1013,
};

// Must-be-new insertions into an event namespace.
void addIntField(varRef& event, const char* key, int value);
void setEventName(varRef& event, const char* name);
void setEventNameSKeyboard(varRef& event);

// The record each window callback builds; mod holds the toolkit's modifier
// bits (shift 1, ctrl 2, alt 4).
varRef displayEvent();
varRef reshapeEvent(int w, int h);
varRef keyboardEvent(unsigned char key, int x, int y, int mod);
varRef specialKeyEvent(int key, int x, int y, int mod);
varRef motionEvent(int x, int y);
// Wheel presses (buttons 3 and 4) become the up and down special keys.
varRef mouseEvent(int button, int state, int x, int y, int mod);
varRef dialEvent(int dial, int value);

// Stamps "elapsed", dumps with "-v", and routes: progress box, dialog, or the
// viewer's handlers by type. A failure of a handler is reported on standard
// error and the viewer goes on.
void processEvent(varRef& event);
