// Fuzzes "-in FILE" for a mesh file: the loader tries the three formats, then
// the meshes are prepared as the viewer does without a volume.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_scratch.h"
#include "mesh_load.h"
#include "mesh_prepare.h"
#include "output_bounds.h"
#include "quiet_streams.h"

// lib3ds leaks what it allocated when it gives up on a malformed file.
extern "C" const char* __lsan_default_suppressions() { return "leak:lib3ds\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFile("input", data, size);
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
