#include <iostream>

#include "bio.h"
#include "loader_3ds.h"
#include "mesh_load.h"
#include "x_reader.h"

namespace {

void reportLoadError(const char* text) { std::cerr << "Error: " << text << std::endl; }

}  // namespace

void loadMeshFile(varRef& root, const char* path)
{
    varRef tree;
    tree.create(tNameSpace);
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
    tree.dump("namespace::");
    root = tree;
    for (int descent = 0; descent < 10 && !root.exists("meshes"); ++descent) {
        varRef frame = root["frames"][0];
        root = frame;
    }
}
