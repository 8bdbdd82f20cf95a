// Writes a few valid value-tree blocks into a folder, to seed the fuzzer.
#include "bio.h"
#include "value_tree.h"

#include <filesystem>
#include <string>

namespace {
// Writes the tree as one block to its own file; each seed file below gets exactly one block.
void save(const std::string& path, const varRef& r)
{
    BIOfs out(path.c_str(), true);
    r.write(out);
}
}  // namespace

int main(int argc, char** argv)
{
    // The only argument is the output folder; any other count exits with 1 and writes nothing.
    if (argc != 2) return 1;
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);

    // A namespace with no members.
    varRef empty;
    empty.create(tNameSpace);
    save(dir + "/empty", empty);

    // One int, float, double and string member each.
    varRef scalars;
    scalars.create(tNameSpace);
    scalars.add("a", 5);
    scalars.add("f", 0.5f);
    scalars.add("d", 2.25);
    scalars.add("t", std::string("text"));
    save(dir + "/scalars", scalars);

    // Nests a namespace array under "meshes" and a single namespace under "bp", beside typed
    // arrays.
    varRef mesh;
    mesh.create(tNameSpace);
    mesh.add("name", std::string("ROOT"));
    varRef part;
    part.create(tNameSpace);
    part.add("disablePaint", 0);
    part.add("vert", cArray(tFloat, 3, 4, 1));
    part.add("verti", cArray(tInt, 3, 2, 1));
    cNameSpaceArray meshes;
    meshes.push_back(part);
    mesh.add("meshes", meshes);
    varRef inner;
    inner.create(tNameSpace);
    inner.add("x", 1);
    mesh.add("bp", inner.rNs());
    save(dir + "/mesh", mesh);
    return 0;
}
