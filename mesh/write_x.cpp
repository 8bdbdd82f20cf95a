/*
 * Writes the meshes as DirectX text: a fixed header and identity frame, then one Mesh block per
 * mesh with its vertices and triangle faces. When the mesh has normals, a MeshNormals block
 * follows that reuses the same face indices. Rows are formatted by out.rows on several threads,
 * and each row reserves room for its longest form and commits its end pointer.
 */
#include "mesh_rows.h"
#include "mesh_list.h"
#include "mesh_writers.h"
#include "text_file.h"

namespace {

const char kFrameLine[] =
    "Frame Patient123 {\t\t\tFrameTransformMatrix {"
    "\t\t\t\t1.000000, 0.000000, 0.000000, 0.000000,"
    "\t\t\t\t0.000000, 1.000000, 0.000000, 0.000000,"
    "\t\t\t\t0.000000, 0.000000, 1.000000, 0.000000,"
    "\t\t\t\t0.000000, 0.000000, 0.000000, 1.000000;;\t\t\t}\t\t\t\n";

// Count line, then "x;y;z;" rows separated by ",\n" and closed by ";\n".
void writeVectors(TextFileOut& out, const TripleRows<float>& rows, int threads)
{
    out.integer(rows.count);
    out.bytes(";\n", 2);
    out.rows(rows.count, threads, [&rows](TextBuffer& text, int i) {
        const float* v = rows.data + 3 * size_t(i);
        // Room for three numbers with their ';' plus the closing mark and newline.
        char* p = text.reserve(3 * 33 + 2);
        for (int k = 0; k < 3; ++k) {
            p = appendGeneral(p, v[k]);
            *p++ = ';';
        }
        *p++ = i + 1 < rows.count ? ',' : ';';
        *p++ = '\n';
        text.commit(p);
    });
}

// Count line, then "3;a,b,c;" rows separated by ",\n" and closed by ";\n".
void writeFaces(TextFileOut& out, const TripleRows<int>& rows, int threads)
{
    out.integer(rows.count);
    out.bytes(";\n", 2);
    out.rows(rows.count, threads, [&rows](TextBuffer& text, int i) {
        const int* f = rows.data + 3 * size_t(i);
        // Room for "3;", three decimals with their separators, and the closing mark and newline.
        char* p = text.reserve(2 + 3 * 25 + 2);
        *p++ = '3';
        *p++ = ';';
        for (int k = 0; k < 3; ++k) {
            p = appendDecimal(p, f[k]);
            *p++ = k < 2 ? ',' : ';';
        }
        *p++ = i + 1 < rows.count ? ',' : ';';
        *p++ = '\n';
        text.commit(p);
    });
}

}  // namespace

bool writeX(varRef& tree, const std::string& fileName, int threads)
{
    TextFileOut out(fileName);
    if (out.failed()) return false;
    out.text("xof 0302txt 0064\n");
    out.text("# This DirectX file was written by a Trelm... product\n");
    out.text("Header {\n\t1;\n\t0;\n\t1;\n\t}\n");
    out.text(kFrameLine);
    const std::vector<varRef> meshes = meshesToWrite(tree);
    for (size_t m = 0; m < meshes.size(); ++m) {
        const varRef& mesh = meshes[m];
        out.text("Mesh Patient-");
        out.integer(int64_t(m) + 1);
        out.text(" {\n");
        writeVectors(out, floatRows(mesh, "vert"), threads);
        const TripleRows<int> faces = intRows(mesh, "verti");
        writeFaces(out, faces, threads);
        if (mesh.exists("norm")) {
            out.text("MeshNormals {\n");
            writeVectors(out, floatRows(mesh, "norm"), threads);
            // Normal faces use the vertex face indices, one normal row per vertex index.
            writeFaces(out, faces, threads);
            out.text("} \n");
        }
        out.text("} \n");
    }
    // Closes the Frame that kFrameLine opens.
    out.text("} \n");
    return out.commit();
}

bool writeX(varRef& tree, const std::string& fileName) { return writeX(tree, fileName, 0); }
