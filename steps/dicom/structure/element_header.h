// One element header of a DICOM data set as the file holds it: tag, VR and
// value length, in explicit or implicit VR and either byte order.
#pragma once

#include <cstdint>

#include <dcmtk/dcmdata/dcxfer.h>

class ByteWindow;

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000, kItemEnd = 0xE00D, kSequenceEnd = 0xE0DD;

struct ElementSyntax {
    bool explicitVr = true;
    bool bigEndian = false;
};
constexpr ElementSyntax kImplicitLittle{false, false};
ElementSyntax elementSyntaxOf(E_TransferSyntax xfer);

struct ElementHeader {
    uint32_t tag = 0;  // group << 16 | element
    char vr[2] = {0, 0};  // as written (explicit VR); zeros in implicit VR and on items
    uint32_t length = 0;
    uint16_t group() const { return uint16_t(tag >> 16); }
    bool isItem() const { return tag == (uint32_t(kItemGroup) << 16 | kItem); }
    bool isItemEnd() const { return tag == (uint32_t(kItemGroup) << 16 | kItemEnd); }
    bool isSequenceEnd() const { return tag == (uint32_t(kItemGroup) << 16 | kSequenceEnd); }
    bool isDelimiter() const { return isItem() || isItemEnd() || isSequenceEnd(); }
    bool vrIs(const char* name) const { return vr[0] == name[0] && vr[1] == name[1]; }
};

// The next header, passed; false when the bytes end inside it. Items and
// delimiters have no VR in either syntax. In explicit VR the VRs OB, OD, OF,
// OL, OV, OW, SQ, SV, UC, UN, UR, UT, UV and any other pair of capital letters
// (a VR yet to come) have a 4-byte length after two reserved bytes; the rest
// a 2-byte length.
bool readElementHeader(ByteWindow& in, const ElementSyntax& s, ElementHeader& h);

// Whether a VR written as these two characters has a 4-byte length.
bool hasLongLength(char first, char second);

uint16_t word16(const char* p, bool bigEndian);
uint32_t word32(const char* p, bool bigEndian);
