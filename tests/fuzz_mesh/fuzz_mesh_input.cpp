// Fuzzes "-in FILE" for a mesh file: the loader tries the three formats, then
// the meshes are prepared as the viewer does without a volume.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mesh_load.h"
#include "mesh_prepare.h"
#include "output_bounds.h"
#include "quiet_streams.h"

// lib3ds leaks what it allocated when it gives up on a malformed file.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_mesh_input_" + std::to_string(getpid());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    QuietStreams quiet(stdoutBound(size), kStderrBound);  // aborts past the bounds
    varRef root;
    try {
        loadMeshFile(root, path.c_str());
    } catch (const char*) {
        return 0;  // no meshes: the viewer goes on with the series paths
    }
    float center[3], extent[3];
    try {
        prepareMeshTree(root, center, extent, false, false, false);
    } catch (const char*) {
    }
    return 0;
}
