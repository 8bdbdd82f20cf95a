// The window's current size in pixels, kept up to date by the viewer on reshape.
#pragma once

struct WindowSize {
    int w;
    int h;
};

extern WindowSize windowSize;
