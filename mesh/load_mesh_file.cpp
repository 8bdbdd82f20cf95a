#include <iostream>
#include <sys/stat.h>

#include "bio.h"
#include "loader_3ds.h"
#include "mesh_load.h"
#include "stdout_meter.h"
#include "x_reader.h"

namespace {

const char* const kListingTooLong = "tree listing too long for the file";

void reportLoadError(const char* text) { std::cerr << "Error: " << text << std::endl; }

uint64_t fileBytes(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

// Moves root to the frame that holds "meshes": first frames only, at most
// ten levels down.
void descendToMeshes(varRef& root)
{
    for (int descent = 0; descent < 10 && !root.exists("meshes"); ++descent) {
        varRef frame = root["frames"][0];
        root = frame;
    }
}

// Reads the path as a value-tree file, a 3DS file or a DirectX text file,
// the first that takes it, into tree.
void readAnyFormat(varRef& tree, const char* path)
{
    bool loaded = false;
    try {
        BIOfs io(path, false);
        tree.read(io);
        loaded = true;
    } catch (...) {
    }
    if (!loaded) {
        try {
            Loader3ds loader(path);
            loader.load(tree);
            loaded = true;
        } catch (const char* text) {
            reportLoadError(text);
        } catch (...) {
            std::cerr << "Unknow error!" << std::endl;
        }
    }
    if (!loaded) {
        try {
            XReader reader(path);
            reader.parse(tree);
        } catch (const char* text) {
            reportLoadError(text);
        } catch (...) {
            std::cerr << "Unknow error!" << std::endl;
        }
    }
}

}  // namespace

void loadMeshFile(varRef& root, const char* path)
{
    const uint64_t allowance = meshOutputAllowance(fileBytes(path));
    varRef tree;
    tree.create(tNameSpace);
    uint64_t echoed = 0;
    {
        const StdoutMeter echo;
        readAnyFormat(tree, path);
        echoed = echo.bytes();
    }
    // Both listings, formatted once into what is left of the allowance:
    // nesting widens every line of a listing, and deep trees of small records
    // would print many times the file.
    BoundedText listings(allowance > echoed ? allowance - echoed : 0);
    std::ostream out(&listings);
    tree.dump("namespace::", out);
    bool reached = false;
    varRef meshes = tree;
    try {
        descendToMeshes(meshes);
        reached = true;
    } catch (...) {
    }
    if (reached && !listings.full()) meshes.dump("root", out);
    if (listings.full()) {
        reportLoadError(kListingTooLong);
        tree = varRef();
        tree.create(tNameSpace);
    } else {
        std::cout << listings.text() << std::flush;
    }
    root = tree;
    descendToMeshes(root);
}
