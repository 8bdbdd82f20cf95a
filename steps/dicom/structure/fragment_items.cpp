/*
 * Walks encapsulated pixel data header by header, from item 0 (the offset table) to the sequence
 * delimiter, filling FragmentItems with the item count, the table's length and second entry, and
 * file offsets of item 1, item 2 and the items where the first frame may end. Only headers are
 * read, plus the table's first 8 bytes and the first 4 bytes of fragments still being tested;
 * every value is skipped by its length.
 */
#include "fragment_items.h"

#include "byte_window.h"
#include "element_header.h"
#include "little_endian.h"

namespace {
constexpr uint32_t kItemHeader = 8;

bool startsJpeg(const uint8_t* b) { return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool startsJpegLs(const uint8_t* b) { return startsJpeg(b) && (b[3] == 0xF7 || b[3] == 0xFE || (b[3] & 0xF0) == 0xE0); }
}  // namespace

bool walkFragmentItems(ByteWindow& in, uint64_t offset, FragmentItems& out, std::string& reason)
{
    out = FragmentItems{};
    const uint64_t start = in.offset();
    // Maps the window's offset to the file's by adding what has passed since the walk began.
    const auto at = [&] { return offset + (in.offset() - start); };
    uint64_t reached = 0;  // bytes of items from item 1's header on
    for (;;) {
        const uint64_t headerAt = at();
        const char* p = in.look(kItemHeader);
        if (!p) {
            reason = "the file ends inside its pixel data";
            return false;
        }
        // Item tags and lengths are read little endian whatever the data set's syntax.
        const uint16_t group = word16(p, false), element = word16(p + 2, false);
        const uint32_t length = word32(p + 4, false);
        in.skip(kItemHeader);
        if (group == kItemGroup && element == kSequenceEnd) {
            out.sequenceEnd = headerAt;
            return true;
        }
        // Any other tag, or an item of undefined length, ends the walk as malformed.
        if (group != kItemGroup || element != kItem || length == kUndefinedLength) {
            reason = "its pixel data holds something other than fragments at byte " + std::to_string(headerAt);
            return false;
        }
        const uint64_t item = out.count++;
        if (item == 0) {
            out.tableLength = length;
            // Entry 1 is read only when the table holds two 4-byte entries; look does not consume,
            // so the skip below still passes the whole table.
            const char* table = length >= 8 ? in.look(8) : nullptr;
            if (table) {
                out.hasSecondEntry = true;
                out.secondEntry = littleEndian(table + 4, 4);
            }
        } else {
            if (item == 1) out.firstAt = headerAt;
            if (item == 2) out.second = {item, headerAt};
            // Item 1 is never tested as a frame start, and testing stops once both marks are
            // found.
            const bool looking = item >= 2 && length >= 4 && (out.byFrameStart.item == 0 || out.byJpegLsStart.item == 0);
            const auto* head = reinterpret_cast<const uint8_t*>(looking ? in.look(4) : nullptr);
            if (head && out.byFrameStart.item == 0 && startsJpeg(head)) out.byFrameStart = {item, headerAt};
            if (head && out.byJpegLsStart.item == 0 && startsJpegLs(head)) out.byJpegLsStart = {item, headerAt};
            // Sums header plus length of items from 1 on; e.g. entry 1 = 1000 and item 1 of length
            // 992 give 1000, so byTable names item 2 at the offset just past item 1.
            if (out.hasSecondEntry && out.byTable.item == 0 && out.tableLength > 0 && reached < out.secondEntry) {
                reached += uint64_t(length) + kItemHeader;
                if (reached == out.secondEntry) out.byTable = {item + 1, headerAt + kItemHeader + length};
            }
        }
        if (!in.skip(length)) {
            reason = "the file ends inside its pixel data";
            return false;
        }
    }
}
