#include "mesh_export.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Numbers the vertices a record's triangles use in ascending index order.
// The marks cover the current vertex array and are -1 again between records.
class UsedVertices {
public:
    void number(const TripleRows<float>& vertices, const TripleRows<int>& faces)
    {
        if (marks_.size() < size_t(vertices.count)) marks_.resize(size_t(vertices.count), -1);
        used_.clear();
        const size_t corners = 3 * size_t(faces.count);
        for (size_t k = 0; k < corners; ++k) {
            const int index = faces.data[k];
            if (index < 0 || index >= vertices.count) {
                clear();
                throw kIndexOutside;
            }
            if (marks_[size_t(index)] < 0) {
                marks_[size_t(index)] = 0;
                used_.push_back(index);
            }
        }
        if (used_.empty()) return;
        // Walking the marked span beats sorting when the used vertices fill much of it.
        const auto [lo, hi] = std::minmax_element(used_.begin(), used_.end());
        const size_t span = size_t(*hi - *lo) + 1;
        size_t log = 1;
        while ((size_t(1) << log) < used_.size()) ++log;
        if (span <= used_.size() * log) {
            const int first = *lo;
            size_t next = 0;
            for (size_t v = size_t(first); v < size_t(first) + span; ++v)
                if (marks_[v] >= 0) used_[next++] = int(v);
        } else {
            std::sort(used_.begin(), used_.end());
        }
        for (size_t i = 0; i < used_.size(); ++i) marks_[size_t(used_[i])] = int(i);
    }
    // The used vertices in ascending order; newIndex(v) is v's place among them.
    const std::vector<int>& used() const { return used_; }
    int newIndex(int v) const { return marks_[size_t(v)]; }
    void clear()
    {
        for (const int v : used_) marks_[size_t(v)] = -1;
        used_.clear();
    }

private:
    std::vector<int> marks_;
    std::vector<int> used_;
};

// A record with the vertices of `vertices` that `faces` uses, in ascending
// order of their indices, and the triangles renumbered to them.
varRef compactCopy(const TripleRows<float>& vertices, const TripleRows<int>& faces, UsedVertices& numbering)
{
    numbering.number(vertices, faces);
    const std::vector<int>& used = numbering.used();
    varRef rec;
    rec.create(tNameSpace);
    rec.add("vert", cArray());
    cArray& vert = rec["vert"].rCa();
    vert.create(tFloat, 3, int(used.size()), 1);
    float* positions = vert.ptr<float>();
    for (size_t i = 0; i < used.size(); ++i)
        std::memcpy(positions + 3 * i, vertices.data + 3 * size_t(used[i]), 3 * sizeof(float));
    rec.add("verti", cArray());
    cArray& verti = rec["verti"].rCa();
    verti.create(tInt, 3, faces.count, 1);
    int* remap = verti.ptr<int>();
    const size_t corners = 3 * size_t(faces.count);
    for (size_t k = 0; k < corners; ++k) remap[k] = numbering.newIndex(faces.data[k]);
    numbering.clear();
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
        UsedVertices numbering;
        for (const varRef& rec : records) {
            if (rec.exists("vert")) {
                vertices = floatRows(rec, "vert");
                haveVertices = true;
            }
            const bool junk = rec["disablePaint"].rInt() == 1;
            if (!junk && !copyAll) continue;
            const TripleRows<int> faces = intRows(rec, "verti");
            if (!haveVertices) throw kNoVertexArray;
            copies.push_back(compactCopy(vertices, faces, numbering));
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

void saveJunkSet(varRef& root, const char* path, void (*write)(varRef&, const std::string&), const char* prefix)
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
