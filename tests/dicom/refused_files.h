// Files no route may read, each made from a small phantom slice written with
// DCMTK and changed in its bytes or header, or taken from the hostile files;
// each says what DCMTK does with it when the pixel data check is left out.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dicomtest {

// What DCMTK's decoders do with a file without the check: refuse it, refuse
// it only after asking for a frame buffer of gigabytes (resident or not, as
// the allocator has it), or read it in a way only the check prevents: hang,
// crash, take far more memory than the image is worth, hand on samples the
// decoder did not write (or wrote scaled down), or read a file the format
// forbids. NeedsTheWalk: DCMTK's parser, or the header pass's reads after it,
// do so before any pixel data is checked; the walk over the file's structure
// (dicom_structure.h) refuses the file before DCMTK parses it.
enum class WithoutCheck { DcmtkRefuses, DcmtkRefusesAfterAHugeRequest, NeedsTheCheck, NeedsTheWalk };

struct RefusedFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    WithoutCheck withoutCheck;
};

std::vector<RefusedFile> refusedFiles();

}  // namespace dicomtest
