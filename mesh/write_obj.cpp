/*
 * Writes each mesh as an OBJ text group with vertex lines, optional normal lines and face lines.
 * OBJ numbers vertices and normals from 1 across the whole file, so the stored 0-based indices are
 * shifted by running bases.
 */
#include "mesh_rows.h"
#include "mesh_list.h"
#include "mesh_writers.h"
#include "text_file.h"

namespace {

void writeVectorLines(TextBuffer& out, const char* tag, const TripleRows<float>& rows)
{
    for (int i = 0; i < rows.count; ++i) {
        const float* p = rows.data + 3 * size_t(i);
        out.text(tag);
        for (int k = 0; k < 3; ++k) {
            out.number(p[k]);
            out.put(' ');
        }
        out.put('\n');
    }
}

}  // namespace

bool writeObj(varRef& tree, const std::string& fileName)
{
    TextFileOut out(fileName);
    if (out.failed()) return false;
    const std::vector<varRef> meshes = meshesToWrite(tree);
    // With a first mesh of 8 vertices, index 0 of the second mesh is written as 9.
    int64_t vertexBase = 1;
    int64_t normalBase = 1;
    for (size_t m = 0; m < meshes.size(); ++m) {
        const varRef& mesh = meshes[m];
        out.text("g patient");
        out.integer(int64_t(m) + 1);
        out.text(" \n");
        const TripleRows<float> verts = floatRows(mesh, "vert");
        writeVectorLines(out, "v ", verts);
        TripleRows<float> norms;
        const bool hasNormals = mesh.exists("norm");
        if (hasNormals) {
            norms = floatRows(mesh, "norm");
            writeVectorLines(out, "vn ", norms);
        }
        // Normal numbers follow the vertex numbers only where every vertex has its normal.
        const bool faceNormals = hasNormals && norms.count == verts.count;
        const TripleRows<int> faces = intRows(mesh, "verti");
        for (int i = 0; i < faces.count; ++i) {
            const int* f = faces.data + 3 * size_t(i);
            out.bytes("f ", 2);
            for (int k = 0; k < 3; ++k) {
                out.integer(f[k] + vertexBase);
                if (faceNormals) {
                    out.bytes("//", 2);
                    out.integer(f[k] + normalBase);
                }
                out.put(' ');
            }
            out.put('\n');
        }
        vertexBase += verts.count;
        // Grows by 0 for a mesh without normals, so later normal numbers stay aligned with the
        // "vn" lines already written.
        normalBase += norms.count;
    }
    return out.commit();
}
