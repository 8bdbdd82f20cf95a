// An X server takes clients a moment after it starts: the suite's shared
// server and a test's own one are polled until a connection opens.
#pragma once

#include <X11/Xlib.h>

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
