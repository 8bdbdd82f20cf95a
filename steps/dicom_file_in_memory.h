// A compressed DICOM file read with one open and parsed from memory, so that
// its fragments are not read from the file a second time.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

class DcmFileFormat;

enum class InMemoryLoad {
    NotRead,  // no meta header naming a compressed transfer syntax, or not read whole: load it from the file
    Loaded,   // every value in memory
    Failed,   // the bytes read do not parse, as they would not from the file
};

// For the regular file `st` describes; `file` is untouched unless the file was
// read whole. `dicmMark` is set to whether the file begins with a preamble and
// "DICM" when its first bytes were read.
InMemoryLoad loadEncapsulatedFile(const std::string& path, const struct stat& st, DcmFileFormat& file,
                                  std::optional<bool>& dicmMark);
