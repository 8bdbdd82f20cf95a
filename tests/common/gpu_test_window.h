// The GL window of a test process: a handle table and the GPU context, made
// once, plus pixel read-back helpers.
#pragma once

#include <array>
#include <vector>

#include "gpu_util.h"


// Installs a handle table when none is, and creates the GPU context once on
// the display requireTestDisplay (x_display_wait.h) waited for.
GpuContext* testGpuContext();

// Resizes the window to w x h, waits until the size is applied (throws when
// it never is), sets the viewport.
void testWindowSize(int w, int h);

using Rgb = std::array<int, 3>;
// The colour at window pixel (x, y), y from the bottom, of the back buffer.
Rgb readPixel(int x, int y);
// A w x h block of RGB pixels from the back buffer, rows bottom-up.
std::vector<unsigned char> readPixels(int x, int y, int w, int h);
