#include "mesh_box.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "mesh_rows.h"
#include "scope_timer.h"

namespace {

const char* const kBoxKeys[7] = {"centerX", "centerY", "centerZ", "sizeX", "sizeY", "sizeZ", "maxSize"};

}  // namespace

void xr_objects_info(varRef& root)
{
    if (!root.exists("meshes")) return;
    ScopeTimer timer("xr_objects_info");
    TripleRows<float> positions;
    if (root.exists("vert")) positions = floatRows(root, "vert");

    cNameSpaceArray& meshes = root["meshes"].rNsa();
    for (int r = 0; r < meshes.size(); ++r) {
        varRef record = meshes[r];
        if (record.exists("vert")) positions = floatRows(record, "vert");
        const TripleRows<int> verti = intRows(record, "verti");
        const int m = verti.count;
        const int stride = m > 999 ? 100 : 1;
        float lo[3] = {1e30f, 1e30f, 1e30f};
        float hi[3] = {-1e30f, -1e30f, -1e30f};
        const int vertexCount = positions.count;
        const float* p = positions.data;
        const int* t = verti.data;
        for (int i = 0; i < m; i += stride)
            for (int k = 0; k < 3; ++k) {
                const int v = t[3 * size_t(i) + k];
                if (v < 0 || v >= vertexCount) continue;  // no vertex to read
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[3 * size_t(v) + a]);
                    hi[a] = std::max(hi[a], p[3 * size_t(v) + a]);
                }
            }
        float values[7];
        for (int a = 0; a < 3; ++a) {
            values[a] = (lo[a] + hi[a]) / 2;
            values[3 + a] = std::fabs(hi[a] - lo[a]);
        }
        values[6] = std::max(values[3], std::max(values[4], values[5]));

        try {
            for (const char* key : kBoxKeys) record.remove(key);
        } catch (...) {
        }
        try {
            for (int k = 0; k < 7; ++k) record.add(kBoxKeys[k], values[k]);
        } catch (...) {
            std::cerr << "centerX already found \n";
        }
    }
}
