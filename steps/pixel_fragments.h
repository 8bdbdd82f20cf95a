// Pixel data as the file holds it: its transfer syntax and, when compressed,
// its fragments.
#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

class DcmPixelData;
class DcmPixelSequence;

struct OriginalPixels {
    E_TransferSyntax syntax = EXS_Unknown;
    // Set when the syntax is encapsulated and its fragments are there. Item 0
    // is the offset table; the fragments follow.
    DcmPixelSequence* fragments = nullptr;
};

OriginalPixels originalPixels(DcmPixelData& pixels);
