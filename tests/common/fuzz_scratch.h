// Where a fuzz target puts its input as files: a folder of its own under
// /tmp, removed when the process ends. A write that fails ends the run, as
// the target would read the input before it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "temp_dir.h"

inline const TempDir& scratchFolder()
{
    static const TempDir folder;
    return folder;
}

// Writes the bytes as the file at `path`.
inline void writeScratch(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

// The bytes as the file `name` in the scratch folder; its path.
inline std::string scratchFile(const std::string& name, const void* data, size_t size)
{
    const std::string path = scratchFolder() / name;
    writeScratch(path, data, size);
    return path;
}
