// Which files the equivalence target holds the reader to DCMTK on: those whose
// parse by DCMTK is clean and unambiguous, so that a standard reader owes the
// same attributes. Each exclusion is documented where it is decided
// (comparable_parse.cpp).
#pragma once

#include <cstdint>
#include <string>

class DcmFileFormat;

// The most file bytes compared; a larger file is only read by the program.
constexpr uint64_t kMostComparedFileBytes = uint64_t(1) << 20;
// The most bytes a deflated data set may inflate to before DCMTK parses it:
// DCMTK holds every value of a compressed stream in memory.
constexpr uint64_t kMostComparedInflatedBytes = uint64_t(4) << 20;

// Where DCMTK parses the file from: the file itself; for a deflated data
// set, the meta header from the file and the data set from its inflated copy
// in explicit VR little endian. DCMTK's read of a compressed stream loads
// every value whole and allocates each value's declared length before it
// reads it (DcmElement::loadValue): 945 MB for one element of a 40 KB file.
struct DcmtkSource {
    std::string path;
    std::string inflatedCopy;  // empty unless deflated
};

// Null when DCMTK may parse the file (writing the inflated copy of a deflated
// data set to `copyPath`, through DCMTK's own streams); otherwise why not.
const char* prepareDcmtkSource(const std::string& path, const std::string& copyPath, DcmtkSource& source);

// DCMTK's parse of the whole file, as DcmFileFormat::loadFile makes it (the
// same stream, read and settings), telling besides whether the parse read to
// the end of the data set. False when it reports an error.
bool parseWhole(const DcmtkSource& source, DcmFileFormat& whole, bool& toTheEnd);

// After a clean parse: null when the reader's record and strings must equal
// those taken from `whole`; otherwise which exclusion holds.
const char* whyNotCompared(const DcmtkSource& source, DcmFileFormat& whole, bool toTheEnd);

// Whether frame 0 of DCMTK's parse is one whose decode by DCMTK is the
// reference: native pixel data, or one fragment per frame (DCMTK's JPEG
// decoders misread a frame in several fragments, which the reader joins).
bool frameLaidOutPlainly(DcmFileFormat& whole);
