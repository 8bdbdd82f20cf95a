#include "mesh_export.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mesh_rows.h"
#include "mesh_writers.h"
#include "mess_report.h"
#include "scope_timer.h"
#include "trace.h"
#include "vertex_weld.h"

namespace {

const char* const kNoVertexArray = "no vertex array for the mesh";
const char* const kIndexOutside = "triangle index outside the vertex array";
constexpr int kWeldAbove = 3000;

// A record with the vertices of `vertices` that `faces` uses, in ascending
// order of their indices, and the triangles renumbered to them.
varRef compactCopy(const TripleRows<float>& vertices, const TripleRows<int>& faces)
{
    const size_t corners = 3 * size_t(faces.count);
    // (index, corner) pairs, sorted by index.
    std::vector<uint64_t> pairs(corners);
    for (size_t k = 0; k < corners; ++k) {
        const int index = faces.data[k];
        if (index < 0 || index >= vertices.count) throw kIndexOutside;
        pairs[k] = uint64_t(uint32_t(index)) << 32 | uint64_t(k);
    }
    std::sort(pairs.begin(), pairs.end());

    std::vector<int> remap(corners);
    std::vector<float> positions;
    positions.reserve(3 * std::min(corners, size_t(vertices.count)));
    int64_t last = -1;
    int next = -1;
    for (const uint64_t pair : pairs) {
        const int64_t index = int64_t(pair >> 32);
        if (index > last) {
            const float* p = vertices.data + 3 * size_t(index);
            positions.insert(positions.end(), p, p + 3);
            ++next;
            last = index;
        }
        remap[size_t(pair & 0xffffffffu)] = next;
    }

    varRef rec;
    rec.create(tNameSpace);
    rec.add("vert", cArray());
    cArray& vert = rec["vert"].rCa();
    vert.create(tFloat, 3, int(positions.size() / 3), 1);
    std::copy(positions.begin(), positions.end(), vert.ptr<float>());
    rec.add("verti", cArray());
    cArray& verti = rec["verti"].rCa();
    verti.create(tInt, 3, faces.count, 1);
    std::copy(remap.begin(), remap.end(), verti.ptr<int>());
    return rec;
}

// Appends the copies to target's new "meshes"; any error ends the copying quietly.
void copyRecords(varRef& source, varRef& target, bool copyAll)
{
    try {
        target.add("meshes", cNameSpaceArray());
        cNameSpaceArray& copies = target["meshes"].rNsa();
        TripleRows<float> vertices;
        bool haveVertices = false;
        if (source.exists("vert")) {
            vertices = floatRows(source, "vert");
            haveVertices = true;
        }
        const std::vector<varRef> records = source["meshes"].rNsa().items();
        for (const varRef& rec : records) {
            if (rec.exists("vert")) {
                vertices = floatRows(rec, "vert");
                haveVertices = true;
            }
            const bool junk = rec["disablePaint"].rInt() == 1;
            if (!junk && !copyAll) continue;
            const TripleRows<int> faces = intRows(rec, "verti");
            if (!haveVertices) throw kNoVertexArray;
            copies.push_back(compactCopy(vertices, faces));
        }
    } catch (...) {
    }
}

// Welds every copy with more than 3000 vertices.
void weldLargeCopies(varRef& target)
{
    MessText("Reduce Mesh");
    cNameSpaceArray& copies = target["meshes"].rNsa();
    const int n = copies.size();
    for (int i = 0; i < n; ++i) {
        MessProgress(float(i) / float(n));
        varRef rec = copies[i];
        if (rec["vert"].rCa().height > kWeldAbove) {
            ScopeTimer timer("remove_duplicated_vert");
            remove_duplicated_vert(rec.rNs());
        }
    }
}

template <class Writer> void saveJunkSet(varRef& root, const char* path, Writer write, const char* prefix)
{
    try {
        varRef target;
        target.create(tNameSpace);
        reformatMesh(root, target);
        TRACE("maked");
        write(target, path);
        target.dump(prefix);
    } catch (...) {
    }
}

}  // namespace

void reformatMesh(varRef& source, varRef& target)
{
    MessText("Reformat Mesh");
    copyRecords(source, target, false);
    weldLargeCopies(target);
}

void reformatMeshClearRoot(varRef& source, varRef& target, bool clearRoot)
{
    MessText("Reformat Mesh");
    copyRecords(source, target, clearRoot);
    if (clearRoot) {
        MessText("Clear Root Mesh");
        source.rNs().clear();
    }
    weldLargeCopies(target);
    if (clearRoot) source = target;
}

void SaveAsX(varRef& root) { saveJunkSet(root, "res.x", writeX, "SaveAsX::"); }

void SaveAsObj(varRef& root) { saveJunkSet(root, "res.obj", writeObj, "SaveAsObj::"); }
