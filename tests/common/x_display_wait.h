// An X server takes clients a moment after it starts: the suite's shared
// server and a test's own one are polled until a connection opens.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "wait_until.h"

// Generous for a busy machine; the wait ends as soon as the server answers.
constexpr double kDisplaySeconds = 60;

// True once a client connection to the display opens within the time.
inline bool displayOpens(const std::string& name, double seconds = kDisplaySeconds)
{
    return waitUntil(
        [&] {
            Display* d = XOpenDisplay(name.c_str());
            if (d) XCloseDisplay(d);
            return d != nullptr;
        },
        seconds);
}

// Waits for the X server named by DISPLAY to take clients; throws when
// DISPLAY is unset or the server never answers, so that a test fails instead
// of freeglut ending the process.
inline void requireTestDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) throw std::runtime_error("DISPLAY is not set: the test's GL window needs an X server");
    static const bool opens = displayOpens(name);
    if (!opens) throw std::runtime_error(std::string("the X server at DISPLAY ") + name + " takes no clients");
}
