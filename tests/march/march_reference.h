// A plain transcription of the marching rules for the tests: every cube in
// generation order into a ring, then the ring welded backwards over a map of slots.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "march_fixtures.h"
#include "march_tables.h"

// verts holds x, y, z triples and tris holds index triples, the same layout as the first mesh in
// the engine's result.
struct ReferenceMarch {
    std::vector<float> verts;
    std::vector<int> tris;

    ReferenceMarch(const TestVolume& v, int thresh)
    {
        // The same shift as the kernel: threshold 0 becomes 32768 and 150 becomes 32918.
        const int c = static_cast<int>(32768.0f + static_cast<float>(thresh));
        struct Slot {
            float x, y, z;
            int index;
        };
        std::map<std::tuple<int, int, int, int>, Slot> cache;  // parity, cell, slot kind
        // Each s marches the pair of slices s-1 and s; z is carried as s and lowered by one when
        // stored.
        for (int s = 1; s < v.depth; ++s) {
            const float Z = static_cast<float>(s);
            std::vector<std::array<float, 9>> ring;
            for (int y = 0; y + 1 < v.height; ++y)
                for (int x = 0; x + 1 < v.width; ++x) {
                    // Corners 0 to 3 go round the lower face and 4 to 7 round the upper face in
                    // the same order, matching the edge list below.
                    const int corner[8][3] = {{x, y, s - 1},     {x + 1, y, s - 1}, {x + 1, y + 1, s - 1},
                                              {x, y + 1, s - 1}, {x, y, s},         {x + 1, y, s},
                                              {x + 1, y + 1, s}, {x, y + 1, s}};
                    int val[8], cubeCase = 0;
                    for (int k = 0; k < 8; ++k) {
                        val[k] = const_cast<TestVolume&>(v).at(corner[k][0], corner[k][1], corner[k][2]);
                        // A corner at or below the threshold sets its bit: if only corners 0 and 4
                        // qualify, the case is 1 + 16 = 17.
                        if (c >= val[k]) cubeCase |= 1 << k;
                    }
                    // Edges 0-3 run round the lower face, 4-7 round the upper face, and 8-11 join
                    // the two faces.
                    const int ends[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
                    float p[12][3];
                    const float xf = float(x), yf = float(y);
                    for (int e = 0; e < 12; ++e) {
                        const int a = val[ends[e][0]], b = val[ends[e][1]];
                        // t is measured from the first end, so a=32700, b=32900, c=32768 gives
                        // 68/200 = 0.34. Equal ends take the midpoint.
                        const float t = a == b ? 0.5f : float(c - a) / float(b - a);
                        const float z = e >= 4 && e < 8 ? Z + 1 : Z;
                        // Edges 2, 3, 6 and 7 run from the +1 side back, so their coordinate is
                        // (x+1)-t or (y+1)-t, consistent with t being measured from corner a.
                        const float pts[12][3] = {{xf + t, yf, z},         {xf + 1, yf + t, z}, {(xf + 1) - t, yf + 1, z},
                                                  {xf, (yf + 1) - t, z},   {xf + t, yf, z},     {xf + 1, yf + t, z},
                                                  {(xf + 1) - t, yf + 1, z}, {xf, (yf + 1) - t, z}, {xf, yf, Z + t},
                                                  {xf + 1, yf, Z + t},     {xf + 1, yf + 1, Z + t}, {xf, yf + 1, Z + t}};
                        std::memcpy(p[e], pts[e], sizeof p[e]);
                    }
                    // A table row lists edge indices three per triangle and ends at the first
                    // negative entry.
                    for (int i = 0; marchTriangleTable[cubeCase][i] >= 0; i += 3) {
                        std::array<float, 9> t;
                        // 12 bytes are the three floats of one edge point.
                        for (int k = 0; k < 3; ++k) std::memcpy(&t[3 * k], p[marchTriangleTable[cubeCase][i + k]], 12);
                        ring.push_back(t);
                    }
                }
            // Triangles are welded from the last one generated back to the first, so within a
            // slice the first triangle to reach a slot gets the new index.
            for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
                int idx[3];
                for (int k = 0; k < 3; ++k) {
                    const float x = (*it)[3 * k], y = (*it)[3 * k + 1], z = (*it)[3 * k + 2];
                    // The slot kind is 0 when z is fractional (a joining edge), 1 when x is, 2
                    // when y is, and 3 for a point lying exactly on a sample.
                    const int kind = z != float(int(z)) ? 0 : x != float(int(x)) ? 1 : y != float(int(y)) ? 2 : 3;
                    // The parity of int(z) keeps adjacent slices' slots apart; entries are
                    // overwritten rather than removed, so a key can hold an entry from an earlier
                    // slice.
                    auto key = std::make_tuple(int(z) & 1, int(y) * v.width + int(x), kind, 0);
                    auto found = cache.find(key);
                    // A stale entry only matches if its z and the fractional coordinate equal this
                    // point's, so entries from other slices are not reused.
                    const bool match = found != cache.end() && found->second.z == z &&
                                       (kind != 1 || found->second.x == x) && (kind != 2 || found->second.y == y);
                    if (match) {
                        idx[k] = found->second.index;
                    } else {
                        idx[k] = static_cast<int>(verts.size() / 3);
                        cache[key] = {x, y, z, idx[k]};
                        // The z stored is one lower, so the lower face of pair s lands on slice
                        // s-1.
                        verts.insert(verts.end(), {x, y, z - 1});
                    }
                }
                // A triangle whose corners weld to fewer than three distinct vertices is dropped.
                if (idx[0] != idx[1] && idx[1] != idx[2] && idx[0] != idx[2]) tris.insert(tris.end(), idx, idx + 3);
            }
        }
    }
};
