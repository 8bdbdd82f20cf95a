/*
 * Makes compact copies of mesh records into a new tree and writes them out. copyRecords walks the
 * source "meshes", tracking the latest "vert" seen (the root's, then any record's) as the array
 * later records index. It copies the junk records, or every record, through compactCopy.
 * weldLargeCopies then merges duplicate vertices in large copies. reformatMeshClearRoot can
 * replace the source with the copies, and SaveAsX and SaveAsObj write the junk set to fixed files.
 */
#include "mesh_export.h"

#include <vector>

#include "compact_copy.h"
#include "mesh_rows.h"
#include "mesh_writers.h"
#include "mess_report.h"
#include "scope_timer.h"
#include "trace.h"
#include "vertex_weld.h"

namespace {

const char* const kNoVertexArray = "no vertex array for the mesh";
constexpr int kWeldAbove = 3000;

// Appends the copies to target's new "meshes"; any error ends the copying quietly.
void copyRecords(varRef& source, varRef& target, bool copyAll, int threads)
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
        CompactScratch scratch;
        for (const varRef& rec : records) {
            // The array is tracked even for records that are skipped, because later records may
            // index it.
            if (rec.exists("vert")) {
                vertices = floatRows(rec, "vert");
                haveVertices = true;
            }
            const bool junk = rec["disablePaint"].rInt() == 1;
            // Unless copyAll is set, only junk records ("disablePaint" 1) are copied.
            if (!junk && !copyAll) continue;
            const TripleRows<int> faces = intRows(rec, "verti");
            // A record with no array before it ends the copying; the copies made so far stay.
            if (!haveVertices) throw kNoVertexArray;
            copies.push_back(compactCopy(vertices, faces, scratch, threads));
        }
    } catch (...) {
    }
}

// Welds every copy with more than 3000 vertices.
void weldLargeCopies(varRef& target, int threads)
{
    MessText("Reduce Mesh");
    cNameSpaceArray& copies = target["meshes"].rNsa();
    const int n = copies.size();
    for (int i = 0; i < n; ++i) {
        MessProgress(float(i) / float(n));
        varRef rec = copies[i];
        // height is the copy's vertex row count; for example, 3001 rows is welded and 3000 is not.
        if (rec["vert"].rCa().height > kWeldAbove) {
            ScopeTimer timer("remove_duplicated_vert");
            remove_duplicated_vert(rec.rNs(), threads);
        }
    }
}

// A file that could not be written whole (the writer says why) is not dumped.
void saveJunkSet(varRef& root, const char* path, bool (*write)(varRef&, const std::string&), const char* prefix)
{
    try {
        varRef target;
        target.create(tNameSpace);
        reformatMesh(root, target);
        TRACE("maked");
        // The target is dumped only after a complete write.
        if (!write(target, path)) return;
        target.dump(prefix);
    } catch (...) {
    }
}

}  // namespace

void reformatMesh(varRef& source, varRef& target) { reformatMesh(source, target, 0); }

void reformatMesh(varRef& source, varRef& target, int threads)
{
    MessText("Reformat Mesh");
    copyRecords(source, target, false, threads);
    weldLargeCopies(target, threads);
}

void reformatMeshClearRoot(varRef& source, varRef& target, bool clearRoot)
{
    MessText("Reformat Mesh");
    copyRecords(source, target, clearRoot, 0);
    // With clearRoot every record was copied, so emptying the source loses nothing before it is
    // replaced by the target.
    if (clearRoot) {
        MessText("Clear Root Mesh");
        source.rNs().clear();
    }
    weldLargeCopies(target, 0);
    if (clearRoot) source = target;
}

void SaveAsX(varRef& root) { saveJunkSet(root, "res.x", writeX, "SaveAsX::"); }

void SaveAsObj(varRef& root) { saveJunkSet(root, "res.obj", writeObj, "SaveAsObj::"); }
