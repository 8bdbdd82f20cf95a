// Fuzzes the 3DS import through a scratch file, then writes what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_scratch.h"
#include "loader_3ds.h"
#include "mesh_writers.h"
#include "output_bounds.h"
#include "quiet_streams.h"

// lib3ds leaks what it allocated when it gives up on a malformed file.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFile("input.3ds", data, size);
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
