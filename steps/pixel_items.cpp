#include "pixel_items.h"

#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

PixelItems::PixelItems(DcmPixelSequence& sequence) : sequence_(sequence), count_(sequence.card()) {}

DcmPixelItem* PixelItems::item(unsigned long at)
{
    if (at >= count_) return nullptr;
    // The list keeps its place at the last item handed out, so each step on
    // from it is one link.
    while (found_.size() <= at) {
        DcmObject* next = sequence_.nextInContainer(found_.empty() ? nullptr : found_.back());
        auto* fragment = dynamic_cast<DcmPixelItem*>(next);
        if (!fragment) return nullptr;
        found_.push_back(fragment);
    }
    return found_[at];
}
