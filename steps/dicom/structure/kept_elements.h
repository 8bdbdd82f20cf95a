// The elements of a DICOM file the read uses, and how they are kept: the
// header attributes of the index, the descriptive strings of a series' first
// slice, and what DCMTK's image classes read to decode frame 0 (the pixel
// module, the rescale, the modality LUT, and the rescale of a multi-frame
// file's shared functional groups). Everything else is passed by its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Values up to this length are kept as they stand, whatever their VR allows;
// a longer one counts as missing.
constexpr uint32_t kMostKeptValueBytes = 4096;
// Modality LUT Data: at most 65536 entries of 16 bits; a longer one is more
// than any descriptor declares.
constexpr uint32_t kMostLutDataBytes = 65536 * 2;

constexpr uint32_t kPixelDataTag = 0x7FE00010;

// Where an element is looked for: the data set, or the first item of one of
// the kept sequences.
enum class KeptLevel : uint8_t { DataSet, ModalityLut, SharedGroups, ValueTransformation, None };

struct WantedElement {
    KeptLevel level;
    uint32_t tag;
    KeptLevel items = KeptLevel::None;  // a sequence: the level of its first item's elements
    uint32_t mostBytes = kMostKeptValueBytes;
    bool longerRefuses = false;         // a longer value refuses a decode of the file
};

// The element wanted at that level, or null.
const WantedElement* wantedElement(KeptLevel level, uint32_t tag);

// An element kept from the file, its value as the file holds it (the file's
// byte order). A kept sequence is followed by the elements of its first item,
// which name it as their parent.
struct KeptElement {
    uint32_t tag = 0;
    char vr[2] = {0, 0};  // as written (explicit VR); zeros in implicit VR
    int parent = -1;      // index of the kept sequence it stands in, -1 in the data set
    bool sequence = false;
    std::string value;
};
using KeptElements = std::vector<KeptElement>;
