// Fuzzes the 3DS import through a scratch file, then writes what it read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "loader_3ds.h"
#include "mesh_writers.h"
#include "output_bounds.h"
#include "quiet_streams.h"

// lib3ds leaks what it allocated when it gives up on a malformed file.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_3ds_" + std::to_string(getpid()) + ".3ds";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    QuietStreams quiet(stdoutBound(size), kStderrBound);  // aborts past the bounds
    varRef tree;
    tree.create(tNameSpace);
    try {
        Loader3ds loader(path);
        loader.load(tree);
        if (tree.exists("meshes")) writeX(tree, "/dev/null");
    } catch (const char*) {
    }
    return 0;
}
