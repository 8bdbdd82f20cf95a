/*
 * Splits triangle draws into pieces of at most kPacedTriangles and calls glFinish once the counted
 * triangles reach kPacedTriangles or the draws reach kPacedDraws, counting across calls.
 */
#include "draw_pacing.h"

#include <algorithm>
#include <cstdint>

void DrawPacing::drawTriangles(int triangles, size_t offset)
{
    for (int first = 0; first < triangles; first += kPacedTriangles) {
        const int n = std::min(triangles - first, kPacedTriangles);
        glDrawElements(GL_TRIANGLES, 3 * n, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(offset + 12 * size_t(first))));
        drawn(n);
    }
}

void DrawPacing::drawn(int triangles)
{
    triangles_ += triangles;
    ++draws_;
    if (triangles_ < kPacedTriangles && draws_ < kPacedDraws) return;
    glFinish();
    triangles_ = 0;
    draws_ = 0;
}
