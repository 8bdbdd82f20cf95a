/*
 * Builds each window callback's event as a namespace record holding eventType, eventName and the
 * callback's arguments as int fields, added through the field helpers.
 */
#include "ui_event.h"

#include <GL/freeglut.h>

namespace {

// Common head of most records: a fresh namespace with type and name.
varRef newEvent(UiEventType type, const char* name)
{
    varRef event;
    event.create(tNameSpace);
    addIntField(event, "eventType", type);
    setEventName(event, name);
    return event;
}

}  // namespace

void addIntField(varRef& event, const char* key, int value) { event.add(key, value); }

void setEventName(varRef& event, const char* name) { event.add("eventName", name); }

void setEventNameSKeyboard(varRef& event) { setEventName(event, "EVENT_SKEYBOARD"); }

varRef displayEvent() { return newEvent(EVENT_DISPLAY, "EVENT_DISPLAY"); }

varRef reshapeEvent(int w, int h)
{
    varRef event = newEvent(EVENT_RESHAPE, "EVENT_RESHAPE");
    addIntField(event, "w", w);
    addIntField(event, "h", h);
    return event;
}

varRef keyboardEvent(unsigned char key, int x, int y, int mod)
{
    varRef event = newEvent(EVENT_KEYBOARD, "EVENT_KEYBOARD");
    addIntField(event, "key", key);
    addIntField(event, "y", y);
    addIntField(event, "x", x);
    addIntField(event, "mod", mod);
    return event;
}

varRef specialKeyEvent(int key, int x, int y, int mod)
{
    varRef event = newEvent(EVENT_SKEYBOARD, "EVENT_SKEYBOARD");
    addIntField(event, "key", key);
    addIntField(event, "y", y);
    addIntField(event, "x", x);
    addIntField(event, "mod", mod);
    return event;
}

varRef motionEvent(int x, int y)
{
    varRef event = newEvent(EVENT_MOUSE_MOTION, "EVENT_MOUSE_MOTION");
    addIntField(event, "x", x);
    addIntField(event, "y", y);
    return event;
}

// Built by hand because the type is chosen only after looking at the button; position and
// modifiers go in first.
varRef mouseEvent(int button, int state, int x, int y, int mod)
{
    varRef event;
    event.create(tNameSpace);
    addIntField(event, "y", y);
    addIntField(event, "x", x);
    addIntField(event, "mod", mod);
    const bool pressed = state == 0;
    // Only presses of buttons 3 and 4 become keys, wheel up as the up arrow and wheel down as the
    // down arrow; their releases stay button events.
    if (pressed && (button == 3 || button == 4)) {
        addIntField(event, "eventType", EVENT_SKEYBOARD);
        setEventNameSKeyboard(event);
        addIntField(event, "key", button == 3 ? GLUT_KEY_UP : GLUT_KEY_DOWN);  // the wheel steps like the arrows
    } else {
        addIntField(event, "eventType", EVENT_MOUSE_BUTTON);
        setEventName(event, "EVENT_MOUSE_BUTTON");
        addIntField(event, "button", button);
        addIntField(event, "state", state);
    }
    return event;
}

// Dial events carry the dial and its value; the viewer's router ignores this type.
varRef dialEvent(int dial, int value)
{
    varRef event = newEvent(EVENT_DIAL, "EVENT_DIAL");
    addIntField(event, "dial", dial);
    addIntField(event, "val", value);
    return event;
}
