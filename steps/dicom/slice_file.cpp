/*
 * SliceFile keeps one open file for the whole read. The constructor stats it, readHeader walks it
 * once and feeds the kept elements to a CanonicalParse, and readFrame then takes frame 0 from that
 * same walk and feeds it after them. readHeader caches its outcome, and readFrame refuses unless
 * that outcome was success. The walk is released after the first readFrame attempt, so any later
 * call fails.
 */
#include "slice_file.h"

#include <cstring>
#include <initializer_list>

#include "canonical_data_set.h"
#include "dicom_messages.h"
#include "frame_zero.h"
#include "modality_lut_bound.h"

namespace {
// The pieces in turn, the last that holds bytes ending the data set.
bool feedInTurn(CanonicalParse& parse, std::initializer_list<const std::string*> pieces)
{
    // Only the last non-empty piece is fed as the end of the data set, so an empty tail still
    // leaves a final feed.
    const std::string* last = nullptr;
    for (const std::string* piece : pieces)
        if (!piece->empty()) last = piece;
    for (const std::string* piece : pieces)
        if (!piece->empty() && !parse.feed(*piece, piece == last)) return false;
    return true;
}
}  // namespace

SliceFile::SliceFile(const std::string& path) : path_(path), fd_(path)
{
    // fstat runs only after a successful open, and its size later bounds the pixel data.
    regular_ = fd_.get() >= 0 && fstat(fd_.get(), &status_) == 0 && S_ISREG(status_.st_mode);
}

bool SliceFile::regular(std::string& reason) const
{
    if (regular_) return true;
    reason = fd_.get() < 0 ? std::strerror(fd_.openError()) : "it is not a regular file";
    return false;
}

bool SliceFile::readHeader(std::string& reason)
{
    if (!headerTried_) {
        headerTried_ = true;
        // A failure with no reason is given one, because an empty headerFailure_ means success.
        if (!parseHeader(headerFailure_) && headerFailure_.empty()) headerFailure_ = "it cannot be read";
    }
    reason = headerFailure_;
    return headerFailure_.empty();
}

bool SliceFile::parseHeader(std::string& reason)
{
    if (!regular(reason)) return false;
    startFileMessages();
    bytes_ = std::make_unique<FileBytes>(fd_.get(), uint64_t(status_.st_size));
    walk_ = std::make_unique<DicomWalk>(*bytes_);
    if (!walk_->walk(walked_, reason)) {
        // When nothing was kept and no DICM mark was seen, the file is reported as not DICOM
        // rather than with the walk's own reason.
        if (walked_.kept.empty() && !walked_.dicmMark) reason = "it is not a DICOM file";
        return false;
    }
    if (walked_.kept.empty() && !walked_.pixels.found) {
        reason = status_.st_size == 0 ? "it is empty" : "it holds no data set";
        return false;
    }
    // Stored pixel data the file cuts short.
    const PixelDataStart& pixels = walked_.pixels;
    // Only a defined length in a stream that is not deflated can be checked against the file size.
    // For example, offset 1000 with length 524288 in a 500000-byte file is refused.
    if (pixels.found && !walked_.deflated && pixels.length != kUndefinedLength &&
        pixels.offset + pixels.length > uint64_t(status_.st_size)) {
        reason = "the file ends inside its pixel data";
        return false;
    }
    parse_ = std::make_unique<CanonicalParse>(canonicalSyntax(walked_));
    // Passing false marks the head as not ending the data set, since frame 0 follows in readFrame.
    if (!parse_->feed(canonicalHead(walked_), false)) {
        reason = "DCMTK cannot parse the elements the program reads";
        return false;
    }
    return true;
}

DcmDataset* SliceFile::readFrame(std::string& reason)
{
    if (!headerTried_ || !headerFailure_.empty()) {
        reason = headerTried_ ? headerFailure_ : "its header was not read";
        return nullptr;
    }
    if (!walk_) {
        reason = "its first frame was read already";
        return nullptr;
    }
    if (walked_.overlong || !modalityLutWithinDescriptor(header())) {
        reason = "its modality LUT Data is longer than its descriptor declares";
        return nullptr;
    }
    FrameZero zero;
    const bool taken = takeFrameZero(*walk_, fd_.get(), walked_, header(), zero, reason);
    // The walk is dropped whether or not the frame was taken, so frame 0 is tried only once.
    walk_.reset();
    if (!taken) return nullptr;
    const PixelDataBytes pixels = canonicalPixelData(walked_, zero);
    if (!feedInTurn(*parse_, {&pixels.head, &zero.bytes, &pixels.tail})) {
        reason = "DCMTK cannot parse its first frame";
        return nullptr;
    }
    parse_->oneFrame();
    return &parse_->dataSet();
}
