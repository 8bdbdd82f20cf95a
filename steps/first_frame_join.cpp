#include "first_frame_join.h"

#include <cstring>
#include <memory>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include "little_endian.h"
#include "pixel_items.h"

namespace {
constexpr uint64_t kItemHeader = 8;  // tag and length before each item's bytes

// Offsets past `end` (counted from the first fragment's item) less `removed`.
void moveOffsets(DcmPixelItem& table, uint64_t frames, uint64_t end, uint64_t removed)
{
    Uint8* entries = nullptr;
    // The decoders read a table of one entry per frame, and no other.
    if (table.getLength() != frames * 4 || table.getUint8Array(entries).bad() || !entries) return;
    for (uint64_t k = 0; k < frames; ++k) {
        Uint8* entry = entries + 4 * k;
        const uint32_t offset = littleEndian(entry, 4);
        if (offset < end) continue;
        const uint32_t moved = static_cast<uint32_t>(offset - removed);
        for (int b = 0; b < 4; ++b) entry[b] = static_cast<Uint8>(moved >> (8 * b));
    }
}
}  // namespace

bool joinFirstFrame(const FirstFrameInput& input)
{
    if (!input.fragments || input.items < 2) return true;
    DcmPixelSequence& sequence = *input.fragments;
    PixelItems items(sequence);
    uint64_t total = 0;
    for (unsigned long at = 1; at <= input.items; ++at) {
        DcmPixelItem* fragment = items.item(at);
        if (!fragment) return false;
        total += fragment->getLength();
    }
    // An item's length is 32 bits, all ones meaning undefined.
    if (total >= 0xFFFFFFFEu) return false;
    auto joined = std::make_unique<DcmPixelItem>(DcmTag(DCM_Item, EVR_OB));
    Uint8* bytes = nullptr;
    if (total > 0 && (joined->createUint8Array(static_cast<Uint32>(total), bytes).bad() || !bytes)) return false;

    // Each fragment leaves the list (one link from its start) as it is copied.
    size_t at = 0;
    for (unsigned long k = 0; k < input.items; ++k) {
        DcmPixelItem* removed = nullptr;
        if (sequence.remove(removed, 1).bad() || !removed) return false;
        const std::unique_ptr<DcmPixelItem> fragment(removed);
        const Uint32 length = fragment->getLength();
        Uint8* data = nullptr;
        if (length == 0) continue;
        if (fragment->getUint8Array(data).bad() || !data) return false;
        std::memcpy(bytes + at, data, length);
        at += length;
    }
    if (sequence.insert(joined.release(), 0).bad()) return false;
    if (DcmPixelItem* table = items.item(0))
        moveOffsets(*table, input.frames, total + kItemHeader * input.items, kItemHeader * (input.items - 1));
    return true;
}
