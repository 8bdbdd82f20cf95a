// A compressed DICOM file read with one open and parsed from memory, so that
// its fragments are not read from the file a second time.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

class BoundedFileFormat;

enum class InMemoryLoad {
    NotRead,  // not a compressed data set, or not one to read whole: load it from the file
    Loaded,   // every value in memory
    Failed,   // refused, or the bytes read do not parse, as they would not from the file
};

// For the regular file `st` describes; `file` is untouched unless the file was
// read whole. A file is read whole only when it is sound, every value of it
// longer than DCMTK reads at once is a fragment of its pixel data, and the
// file with every value parsed stays within the allowance of one file.
// `dicmMark` is set to whether the file begins with a preamble and "DICM"
// when its first bytes were read.
InMemoryLoad loadEncapsulatedFile(const std::string& path, const struct stat& st, BoundedFileFormat& file,
                                  std::optional<bool>& dicmMark);
