// The small data set DCMTK parses in place of a file: a meta header, then the
// elements the walk kept, in ascending tag order (a kept sequence holding its
// first item alone, with undefined lengths), in the file's own transfer syntax
// (explicit VR little endian for a deflated one), and, for a decode, the pixel
// data of frame 0 alone: its stored bytes, or its fragments joined into one
// after an empty offset table. DCMTK parses it as it arrives: the kept
// elements first, then, when the file is decoded, the pixel data, which ends
// it; Number of Frames then becomes 1.
#pragma once

#include <memory>
#include <string>

#include <dcmtk/dcmdata/dcxfer.h>

class DcmDataset;
class DcmFileFormat;
class DcmInputBufferStream;
struct FrameZero;
struct WalkedFile;

E_TransferSyntax canonicalSyntax(const WalkedFile& file);

// The meta header and the kept elements.
std::string canonicalHead(const WalkedFile& file);

// The pixel data element of frame 0: its bytes before the frame's own, and
// those after them.
struct PixelDataBytes {
    std::string head;
    std::string tail;
};
PixelDataBytes canonicalPixelData(const WalkedFile& file, const FrameZero& frame);

// DCMTK's parse of a canonical data set as its bytes arrive, every value
// loaded into DCMTK's own memory.
class CanonicalParse {
public:
    explicit CanonicalParse(E_TransferSyntax syntax);
    ~CanonicalParse();
    CanonicalParse(const CanonicalParse&) = delete;
    CanonicalParse& operator=(const CanonicalParse&) = delete;

    // Parses the next bytes; `last` ends the data set. False when DCMTK
    // cannot parse them (then and after).
    bool feed(const std::string& bytes, bool last);
    // The pixel data has arrived: Number of Frames, where given, becomes 1.
    void oneFrame();

    DcmDataset& dataSet();

private:
    std::unique_ptr<DcmFileFormat> file_;
    std::unique_ptr<DcmInputBufferStream> stream_;
    E_TransferSyntax syntax_;
    bool bare_;  // a syntax without a UID (only guessed): the data set alone, no meta header
    bool failed_ = false;
};
