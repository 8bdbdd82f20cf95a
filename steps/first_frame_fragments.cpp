/*
 * Finds the items of an encapsulated pixel sequence that hold the first frame, where item 0 is the
 * offset table and item 1 the first fragment. `firstFrameFragments` picks the first item past the
 * frame in one of three ways: from the fragment count, from the table through
 * `endFromOffsetTable`, or by scanning for a fragment that `startsFrame` accepts. It then gathers
 * the bytes of items 1 up to that end through `fragmentBytes` into a `FirstFrame`.
 */
#include "first_frame_fragments.h"

#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include "little_endian.h"

namespace {
// A fragment's first bytes mark the start of a frame.
bool startsFrame(DcmPixelItem& fragment, bool jpegLs)
{
    Uint8* b = nullptr;
    if (fragment.getLength() < 4 || fragment.getUint8Array(b).bad() || !b) return false;
    // SOI followed by the 0xFF of the next marker.
    if (b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF) return false;
    // JPEG-LS also needs the marker to be 0xF7, COM (0xFE) or APPn (0xE0 to 0xEF); plain JPEG
    // accepts any marker.
    return !jpegLs || b[3] == 0xF7 || b[3] == 0xFE || (b[3] & 0xF0) == 0xE0;
}

// The item after the first frame's last fragment, from the second entry of
// the offset table (item 0); 0 when the table does not tell.
unsigned long endFromOffsetTable(PixelItems& sequence, uint64_t frames, unsigned long items)
{
    DcmPixelItem* table = sequence.item(0);
    Uint8* entries = nullptr;
    // Only a table with exactly one 4-byte entry per frame is used.
    if (!table || table->getLength() != frames * 4 || table->getUint8Array(entries).bad() || !entries) return 0;
    // The second entry is the second frame's start, counted from the start of item 1's header.
    const uint64_t next = littleEndian(entries + 4, 4);
    uint64_t offset = 0;  // of each fragment's item, counted from the first one
    // The walk stops once the running offset reaches or passes `next`, so an entry that falls
    // inside a fragment gives 0.
    for (unsigned long at = 1; at < items && offset < next; ++at) {
        DcmPixelItem* fragment = sequence.item(at);
        if (!fragment) return 0;
        // Each item counts its length plus its 8-byte header: fragments of 100 and 50 bytes give
        // 108, then 166, so a `next` of 166 returns 3.
        offset += uint64_t(fragment->getLength()) + 8;
        if (offset == next) return at + 1;
    }
    return 0;
}

// Item 1 always opens the first frame, so the search for the next frame's start begins at item 2.
unsigned long endFromFrameStart(PixelItems& sequence, unsigned long items, bool jpegLs)
{
    for (unsigned long at = 2; at < items; ++at) {
        DcmPixelItem* fragment = sequence.item(at);
        if (!fragment) return 0;
        if (startsFrame(*fragment, jpegLs)) return at;
    }
    // With no later frame start, JPEG takes every fragment, while JPEG-LS fails with 0.
    return jpegLs ? 0 : items;
}
}  // namespace

bool firstFrameFragments(PixelItems& sequence, uint64_t frames, bool jpegLs, FirstFrame& frame)
{
    const unsigned long items = sequence.count();
    // `items - 1` fragments follow the table, so there must be at least as many fragments as
    // frames.
    if (items < 2 || frames < 1 || frames > items - 1) return false;
    unsigned long end = items;
    // A single frame keeps `end` at `items`, taking all fragments.
    if (frames == items - 1)
        end = 2;
    else if (frames > 1 && (end = endFromOffsetTable(sequence, frames, items)) == 0)
        end = endFromFrameStart(sequence, items, jpegLs);
    // `end` is below 2 only when the scan returned 0.
    if (end < 2) return false;

    // Resets `frame` so nothing from an earlier call stays in it.
    frame = FirstFrame{};
    frame.nextItem = end;
    for (unsigned long at = 1; at < end; ++at) {
        ByteSpan bytes;
        if (!fragmentBytes(sequence, at, bytes)) return false;
        frame.fragments.push_back(bytes);
        frame.encoded += bytes.size;
    }
    return true;
}

bool fragmentBytes(PixelItems& sequence, unsigned long at, ByteSpan& bytes)
{
    DcmPixelItem* fragment = sequence.item(at);
    Uint8* data = nullptr;
    if (!fragment) return false;
    const Uint32 length = fragment->getLength();
    // An empty fragment is accepted without reading its array, giving a span of null data and size
    // 0.
    if (length > 0 && (fragment->getUint8Array(data).bad() || !data)) return false;
    bytes = ByteSpan{data, length};
    return true;
}
