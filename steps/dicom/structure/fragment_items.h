// The items of encapsulated pixel data as a forward walk over their headers
// finds them in the file: how many there are, the basic offset table's first
// two entries, and the items at which the first frame may end, each with the
// offset of its header in the file. No fragment is read but the first bytes
// of those that may begin a frame.
#pragma once

#include <cstdint>
#include <string>

class ByteWindow;

struct ItemMark {
    uint64_t item = 0;  // 0: none
    uint64_t at = 0;    // file offset of its header
};

struct FragmentItems {
    uint64_t count = 0;       // items, the offset table (item 0) included
    uint32_t tableLength = 0;
    bool hasSecondEntry = false;
    uint32_t secondEntry = 0;  // the table's entry 1: where the second frame begins
    uint64_t firstAt = 0;      // file offset of item 1's header
    ItemMark byTable;          // the item at which the offsets from item 1 reach the second entry
    ItemMark byFrameStart;     // the first item from 2 on whose bytes begin a JPEG frame (SOI and a marker)
    ItemMark byJpegLsStart;    // the same for JPEG-LS (SOI and a frame header, COM or APPn)
    ItemMark second;           // item 2
    uint64_t sequenceEnd = 0;  // file offset of the sequence delimiter's header
};

// From the first item header (`in` at the value's first byte, `offset` its
// file offset) to past the sequence delimiter. False, with the reason, when
// the items are malformed or the file ends among them.
bool walkFragmentItems(ByteWindow& in, uint64_t offset, FragmentItems& out, std::string& reason);
