// Vertex welding on a grid of 1/10000 units.
#pragma once

#include <map>
#include <vector>

#include "value_tree.h"

// Grid cell of a position: floor of each coordinate times 10000 (product in single precision).
struct VertexKey {
    int kx, ky, kz;
};

VertexKey vertexKey(const float position[3]);
// Lower corner of the key's grid cell.
void vertexKeyCorner(const VertexKey& key, float out[3]);

inline bool operator<(const VertexKey& a, const VertexKey& b)
{
    if (a.kx != b.kx) return a.kx < b.kx;
    if (a.ky != b.ky) return a.ky < b.ky;
    return a.kz < b.kz;
}
inline bool operator==(const VertexKey& a, const VertexKey& b)
{
    return a.kx == b.kx && a.ky == b.ky && a.kz == b.kz;
}

struct WeldPoint {
    float x, y, z;
};

class VertexMap {
public:
    // Adds key(position) -> value unless the key is present.
    void insert(const float position[3], int value);
    // The value stored for key(position); a missing key is reported and throws "error".
    int find(const float position[3]) const;

    std::map<VertexKey, int> mapV;
    std::vector<WeldPoint> points;
};

// Welds the record's "vert" on the grid: used vertices only, renumbered in key order,
// placed at their cell's lower corner; "verti" is rewritten in place.
void remove_duplicated_vert(cNameSpace& mesh);
// threads: 0 takes the machine's cores (at most 8); the result is the same for any count.
void remove_duplicated_vert(cNameSpace& mesh, int threads);
