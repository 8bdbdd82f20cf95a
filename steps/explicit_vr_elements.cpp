/*
 * Checks that little-endian explicit VR bytes from offset `at` to `n` read as headers whose
 * lengths stay inside the bytes. Items and delimiters carry only a 4-byte length. Sequences and
 * their items are stepped into, not skipped. After an undefined-length OB or OW, items are
 * fragments whose bytes are skipped until a sequence delimiter.
 */
#include "explicit_vr_elements.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "little_endian.h"

namespace {
constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000, kSequenceEnd = 0xE0DD;

bool isVr(const char* vr, const char* name) { return std::memcmp(vr, name, 2) == 0; }

bool knownVr(const char* vr)
{
    // These take an 8-byte header with a 16-bit length.
    static const char* const kShort[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
                                         "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};
    return hasLongLength(vr) ||
           std::any_of(std::begin(kShort), std::end(kShort), [vr](const char* s) { return isVr(vr, s); });
}
}  // namespace

bool hasLongLength(const char* vr)
{
    // These take a 12-byte header: two reserved bytes after the VR, then a 32-bit length.
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::any_of(std::begin(kLong), std::end(kLong), [vr](const char* l) { return isVr(vr, l); });
}

bool elementLengthsFit(const char* p, size_t n, size_t at)
{
    bool inFragments = false;  // items of encapsulated pixel data hold bytes, not elements
    while (at < n) {
        if (n - at < 8) return false;
        const uint32_t group = littleEndian(p + at, 2);
        const uint32_t element = littleEndian(p + at + 2, 2);
        if (group == kItemGroup) {
            const uint32_t length = littleEndian(p + at + 4, 4);
            at += 8;
            if (element == kSequenceEnd) inFragments = false;
            // Delimiters and undefined-length items hold no bytes of their own; inside fragments
            // an undefined-length item is refused.
            if (element != kItem || length == kUndefinedLength) {
                if (inFragments && element == kItem) return false;
                continue;
            }
            // With n 100 and `at` 20 after the header, a length of 90 exceeds the 80 left and
            // fails.
            if (length > n - at) return false;
            if (inFragments) at += length;  // else the item's elements follow
            continue;
        }
        const char* vr = p + at + 4;
        if (!knownVr(vr)) return false;
        const size_t header = hasLongLength(vr) ? 12 : 8;
        if (n - at < header) return false;
        const uint32_t length = header == 12 ? littleEndian(p + at + 8, 4) : littleEndian(p + at + 6, 2);
        at += header;
        if (length == kUndefinedLength) {
            if (isVr(vr, "SQ")) continue;
            if (!isVr(vr, "OB") && !isVr(vr, "OW")) return false;
            inFragments = true;
            continue;
        }
        if (length > n - at) return false;
        // A defined-length sequence is entered: its items are walked, not skipped.
        if (!isVr(vr, "SQ")) at += length;  // a sequence's items follow
    }
    // Reached also when `at` starts at or past n.
    return true;
}
