// Rules of one cube that every marching engine applies the same way: the iso
// threshold, the points of the crossed edges, the weld slot of a point and the
// mapping of a vertex to world coordinates.
#pragma once

#include <cstdint>

#include "cpu_xcreate.h"

// int(32768 + threshold) in single precision, truncated toward zero. Beyond the
// sample range every sample (or none) is below it, so the sum is clamped there
// rather than overflowing the conversion.
inline int marchIsoThreshold(float thresh)
{
    const float sum = 32768.0f + thresh;
    if (sum >= 65536.0f) return 65536;
    if (sum <= -1.0f) return -1;
    return static_cast<int>(sum);
}

// The points of the edges set in edgeMask of the cube at (xf, yf) between the
// slices at z and z + 1; v holds the corner samples in corner order.
inline void marchEdgePoints(const int v[8], int threshold, int edgeMask, float xf, float yf, float z, float px[12],
                            float py[12], float pz[12])
{
    auto along = [&](int from, int to) {
        return v[from] == v[to] ? 0.5f : static_cast<float>(threshold - v[from]) / static_cast<float>(v[to] - v[from]);
    };
    const float x1 = xf + 1.0f;
    const float y1 = yf + 1.0f;
    const float z1 = z + 1.0f;
    auto put = [&](int e, float x_, float y_, float z_) {
        px[e] = x_;
        py[e] = y_;
        pz[e] = z_;
    };
    if (edgeMask & 0x001) put(0, xf + along(0, 1), yf, z);
    if (edgeMask & 0x002) put(1, x1, yf + along(1, 2), z);
    if (edgeMask & 0x004) put(2, x1 - along(2, 3), y1, z);
    if (edgeMask & 0x008) put(3, xf, y1 - along(3, 0), z);
    if (edgeMask & 0x010) put(4, xf + along(4, 5), yf, z1);
    if (edgeMask & 0x020) put(5, x1, yf + along(5, 6), z1);
    if (edgeMask & 0x040) put(6, x1 - along(6, 7), y1, z1);
    if (edgeMask & 0x080) put(7, xf, y1 - along(7, 4), z1);
    if (edgeMask & 0x100) put(8, xf, yf, z + along(0, 4));
    if (edgeMask & 0x200) put(9, x1, yf, z + along(1, 5));
    if (edgeMask & 0x400) put(10, x1, y1, z + along(2, 6));
    if (edgeMask & 0x800) put(11, xf, y1, z + along(3, 7));
}

// The weld slot of a point: the cell of its truncated position, the parity of
// its truncated z (which cache) and the slot kind: 0 inside a z-edge, 1 inside
// an x-edge, 2 inside a y-edge, 3 on a sample. Key = cell << 3 | parity << 2 | kind.
inline uint32_t marchSlotKey(float x, float y, float z, int dataX)
{
    const int xi = static_cast<int>(x);
    const int yi = static_cast<int>(y);
    const int zi = static_cast<int>(z);
    uint32_t kind;
    if (z != static_cast<float>(zi))
        kind = 0;
    else if (x != static_cast<float>(xi))
        kind = 1;
    else if (y != static_cast<float>(yi))
        kind = 2;
    else
        kind = 3;
    const uint32_t cell = uint32_t(yi) * uint32_t(dataX) + uint32_t(xi);
    return (cell << 3) | (uint32_t(zi & 1) << 2) | kind;
}

// Sample space to world: the slice coordinate back to its series index, then
// the upper three rows of the column-major matrix m.
struct MarchWorldMap {
    float m[16];
    float start;
    float reduction;

    void apply(const MarchVertex& p, float* out) const
    {
        const float zs = ((p.z - 1.0f) - start) * reduction + start;
        out[0] = m[0] * p.x + m[4] * p.y + m[8] * zs + m[12];
        out[1] = m[1] * p.x + m[5] * p.y + m[9] * zs + m[13];
        out[2] = m[2] * p.x + m[6] * p.y + m[10] * zs + m[14];
    }
};
