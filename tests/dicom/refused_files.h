// Files no route may read, each made from a small phantom slice written with
// DCMTK and changed in its bytes or header, or taken from the hostile files;
// each says what DCMTK does with it when the pixel data check is left out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dicomtest {

// What DCMTK's decoders do with a file without the check: refuse it, refuse
// it only after asking for a frame buffer of gigabytes (resident or not, as
// the allocator has it), or read it in a way only the check prevents: hang,
// crash, take far more memory than the image is worth, hand on samples the
// decoder did not write (or wrote scaled down), or read a file the format
// forbids. NeedsTheWalk: DCMTK's parser does so before any pixel data is
// checked; the walk (dicom_walk.h), which DCMTK's parse never replaces, finds
// no data set the read can take.
enum class WithoutCheck { DcmtkRefuses, DcmtkRefusesAfterAHugeRequest, NeedsTheCheck, NeedsTheWalk };

struct RefusedFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    WithoutCheck withoutCheck;
};

std::vector<RefusedFile> refusedFiles();

// Files DCMTK's own parse or decoders misread that the reader reads: their
// structure is passed by length, or frame 0 alone reaches the decoders. The
// reference is frame 0 as the program stores it.
struct ReadPastFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    std::function<std::vector<uint16_t>(const std::string& path)> reference;
};
std::vector<ReadPastFile> readPastFiles();

}  // namespace dicomtest
