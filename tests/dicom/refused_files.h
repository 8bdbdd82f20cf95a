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
// the allocator has it), or read it in a way only the check prevents (its
// Misread). NeedsTheWalk: DCMTK's parser does so before any pixel data is
// checked; the walk (dicom_walk.h), which DCMTK's parse never replaces, finds
// no data set the read can take.
enum class WithoutCheck { DcmtkRefuses, DcmtkRefusesAfterAHugeRequest, NeedsTheCheck, NeedsTheWalk };

// What DCMTK's read of a file that needs the check shows without it: a
// signal; a peak of memory far beyond the image; a route that reads it and
// its clean copy with other samples; a bit-depth scan that never ends; its
// JPEG decoder taking more than `steps` steps (one per row of blocks of each
// scan, and per output row); or a read of a file the format forbids, with the
// samples of its clean copy.
enum class Misread { None, Signal, Memory, OtherSamples, EndlessBitDepthScan, DecoderSteps, ForbiddenFileRead };

struct RefusedFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    WithoutCheck withoutCheck;
    Misread misread = Misread::None;
    uint64_t steps = 0;
    // The same image without the fault (empty where the table has none).
    std::function<void(const std::string& path)> writeClean;
};

std::vector<RefusedFile> refusedFiles();

// What DCMTK's own read of a file the reader reads past does: its parser
// recurses once per level of nesting (and crashes), or loads values of
// gigabytes whole (every value of a deflated data set, a position); or
// DicomImage, given frame 0 of packed bits, unpacks every frame (memory one
// frame does not need), or counts their samples in 32 bits (and crashes).
enum class DcmtkMisread { ParserRecurses, ParserLoadsWhole, ImageUnpacksEveryFrame, ImageCountWraps };

// Files DCMTK's own parse or decoders misread that the reader reads: their
// structure is passed by length, or frame 0 alone reaches the decoders. The
// reference is frame 0 as the program stores it.
struct ReadPastFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    std::function<std::vector<uint16_t>(const std::string& path)> reference;
    DcmtkMisread misread;
    // The same frame 0 in a file of one frame (packed bits only).
    std::function<void(const std::string& path)> writeOneFrame;
};
std::vector<ReadPastFile> readPastFiles();

}  // namespace dicomtest
