// The standard marching-cubes tables.
//
// Corners of the cube with lower-left sample (x, y), L the lower slice, U the upper:
// 0 L(x, y), 1 L(x+1, y), 2 L(x+1, y+1), 3 L(x, y+1), 4..7 the same on U.
// Edges with their direction: 0: 0-1, 1: 1-2, 2: 2-3, 3: 3-0, 4: 4-5, 5: 5-6,
// 6: 6-7, 7: 7-4, 8: 0-4, 9: 1-5, 10: 2-6, 11: 3-7.
#pragma once

#include <cstdint>

extern const int32_t marchEdgeTable[256];
extern const int16_t marchTriangleTable[256][16];
