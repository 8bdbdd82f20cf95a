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
void writeVectors(TextFileOut& out, const TripleRows<float>& rows)
{
    out.integer(rows.count);
    out.bytes(";\n", 2);
    for (int i = 0; i < rows.count; ++i) {
        const float* p = rows.data + 3 * size_t(i);
        for (int k = 0; k < 3; ++k) {
            out.number(p[k]);
            out.put(';');
        }
        out.bytes(i + 1 < rows.count ? ",\n" : ";\n", 2);
    }
}

// Count line, then "3;a,b,c;" rows separated by ",\n" and closed by ";\n".
void writeFaces(TextFileOut& out, const TripleRows<int>& rows)
{
    out.integer(rows.count);
    out.bytes(";\n", 2);
    for (int i = 0; i < rows.count; ++i) {
        const int* f = rows.data + 3 * size_t(i);
        out.bytes("3;", 2);
        out.integer(f[0]);
        out.put(',');
        out.integer(f[1]);
        out.put(',');
        out.integer(f[2]);
        out.put(';');
        out.bytes(i + 1 < rows.count ? ",\n" : ";\n", 2);
    }
}

}  // namespace

void writeX(varRef& tree, const std::string& fileName)
{
    TextFileOut out(fileName);
    if (!out.isOpen()) return;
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
        writeVectors(out, floatRows(mesh, "vert"));
        const TripleRows<int> faces = intRows(mesh, "verti");
        writeFaces(out, faces);
        if (mesh.exists("norm")) {
            out.text("MeshNormals {\n");
            writeVectors(out, floatRows(mesh, "norm"));
            writeFaces(out, faces);
            out.text("} \n");
        }
        out.text("} \n");
    }
    out.text("} \n");
}
