// Bounds the work that one frame leaves queued in the GL driver.
//
// llvmpipe bins a frame's triangles into scenes of up to 36 MB and keeps up to
// 64 scenes waiting for its rasterizer threads, so one frame of a million
// window-sized triangles, or of a hundred thousand small draws, held
// gigabytes. Drawing waits for the queued work after every batch of triangles
// or draws; the pixels stay the same.
#pragma once

#include <cstddef>

#include "gpu_util_gl.h"

// Triangles per draw and per batch: llvmpipe keeps about 0.5 kB per triangle
// and 10 bytes per 64 x 64 tile it covers, so a batch (below twice this)
// holds at most 48 MB in a 1024 x 900 window and about 8 MB for small
// triangles.
constexpr int kPacedTriangles = 8192;
// Draws per batch: each draw leaves up to 3 kB of state in the scene.
constexpr int kPacedDraws = 1024;

class DrawPacing {
public:
    // GL_TRIANGLES of the bound index buffer (GL_UNSIGNED_INT) from byte
    // `offset` on, in draws of at most kPacedTriangles each.
    void drawTriangles(int triangles, size_t offset);

private:
    void drawn(int triangles);

    int triangles_ = 0;
    int draws_ = 0;
};
