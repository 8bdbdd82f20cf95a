// The small data set DCMTK parses in place of a file: a meta header, then the
// elements the walk kept, in ascending tag order (a kept sequence holding its
// first item alone, with undefined lengths), in the file's own transfer syntax
// (explicit VR little endian for a deflated one), and, for a decode, the pixel
// data of frame 0 alone: its stored bytes, or its fragments joined into one
// after an empty offset table, with Number of Frames 1.
#pragma once

#include <string>

#include <dcmtk/dcmdata/dcxfer.h>

class DcmFileFormat;
struct FrameZero;
struct WalkedFile;

E_TransferSyntax canonicalSyntax(const WalkedFile& file);

// Without the pixel data when `frame` is null.
std::string writeCanonicalDataSet(const WalkedFile& file, const FrameZero* frame);

// DCMTK's parse of it, every value loaded; false when DCMTK cannot parse it.
bool parseCanonicalDataSet(const std::string& bytes, E_TransferSyntax syntax, DcmFileFormat& out);
