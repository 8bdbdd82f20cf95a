// Fuzzes the DirectX text reader, then writes what it read.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "mesh_writers.h"
#include "output_bounds.h"
#include "quiet_streams.h"
#include "x_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietStreams quiet(stdoutBound(size), kStderrBound);  // aborts past the bounds
    varRef tree;
    {
        XReader reader(std::unique_ptr<std::istream>(
            new std::istringstream(std::string(reinterpret_cast<const char*>(data), size))));
        reader.parse(tree);
    }
    // Records that kept their arrays must be writable without reading out of bounds.
    try {
        varRef frame = tree;
        for (int i = 0; i < 10 && !frame.exists("meshes") && frame.exists("frames"); ++i) frame = frame["frames"][0];
        if (frame.exists("meshes")) writeX(frame, "/dev/null");
    } catch (const char*) {
    }
    return 0;
}
