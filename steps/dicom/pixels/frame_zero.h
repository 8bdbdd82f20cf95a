// Frame 0 of a file, taken from the file for the decoders once the pixel data
// check has passed it: the stored bytes of an uncompressed frame, or the
// fragments a decoder reads for a compressed one, joined into one (DCMTK's
// JPEG decoders hand the IJG library one fragment at a time and drop the
// unread end of a fragment when the library stops for more bytes, so a frame
// cut into small fragments would decode to wrong samples).
#pragma once

#include <cstdint>
#include <string>

class DcmDataset;
class DicomWalk;
struct WalkedFile;

// Bounds on what a compressed frame 0 may take from its file: its fragments
// (with those a JPEG decoder reads on into), and their bytes.
constexpr uint64_t kMostFrameFragments = uint64_t(1) << 20;
constexpr uint64_t kMostEncodedFrameBytes = uint64_t(256) << 20;

struct FrameZero {
    std::string bytes;
    bool encapsulated = false;
};

// From the walk stopped at the pixel data's value of the file open as `fd`,
// with the header DCMTK parsed from the kept elements. False, with the
// reason, when the pixel data check refuses the file or its bytes cannot be
// read.
bool takeFrameZero(DicomWalk& walk, int fd, const WalkedFile& file, DcmDataset& header, FrameZero& out,
                   std::string& reason);
