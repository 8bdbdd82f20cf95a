// The items of a pixel sequence, reached in one forward walk over its list:
// DCMTK's getItem(k) walks the list from one end for every k, so a walk by
// index over many fragments takes time in the square of their number.
#pragma once

#include <vector>

class DcmPixelItem;
class DcmPixelSequence;

class PixelItems {
public:
    explicit PixelItems(DcmPixelSequence& sequence);

    // Item `at` (0: the offset table), or nullptr past the last one. Items
    // are found by walking on from the last one found; each is found once.
    DcmPixelItem* item(unsigned long at);
    unsigned long count() const { return count_; }

private:
    DcmPixelSequence& sequence_;
    unsigned long count_;
    std::vector<DcmPixelItem*> found_;
};
