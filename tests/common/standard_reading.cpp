/*
 * Reads a DICOM file on its own: it checks the DICM marker, scans the meta group for the transfer
 * syntax, then steps through the data set's top-level elements. For each element it records the
 * header position, value position and length, stopping at the pixel data, whose bytes it keeps.
 * Values of undefined length are skipped by pastUndefined and pastItemElements, which call each
 * other item by item down to their delimiters. Every read seeks to an absolute offset, so skipped
 * values are never loaded. Any exception becomes the fault text, and the fields filled so far are
 * kept.
 */
#include "standard_reading.h"

#include <fstream>
#include <stdexcept>

namespace dicomfx {
namespace {
// A length field holding this marks a value of undefined length, ended by a delimiter item.
const uint32_t kUndefined = 0xFFFFFFFFu;
// Bounds the recursion through nested undefined-length values; pastUndefined throws past this
// depth.
const int kMostNesting = 64;

class File {
public:
    explicit File(const std::string& path) : in_(path, std::ios::binary)
    {
        if (!in_) throw std::runtime_error("cannot open");
    }
    std::string bytes(uint64_t at, uint64_t count)
    {
        std::string b(count, '\0');
        // A failed read or a seek to the end leaves failbit set, and the next seekg would then
        // fail; clearing first lets each read start fresh.
        in_.clear();
        in_.seekg(std::streamoff(at));
        // A short read throws, so a length that runs past the end of the file stops the walk.
        if (!in_.read(&b[0], std::streamsize(count))) throw std::runtime_error("the file ends inside an element");
        return b;
    }
    uint16_t u16(uint64_t at)
    {
        const std::string b = bytes(at, 2);
        // Little endian: the bytes 0x34 0x12 give 0x1234.
        return uint16_t(uint8_t(b[0]) | uint8_t(b[1]) << 8);
    }
    // Low half first, so the bytes 01 00 02 00 give 0x00020001.
    uint32_t u32(uint64_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    bool endsAt(uint64_t at)
    {
        in_.clear();
        in_.seekg(0, std::ios::end);
        // True when no byte exists at `at`: for a 100-byte file, at 100 gives true.
        return uint64_t(in_.tellg()) <= at;
    }

private:
    std::ifstream in_;
};

struct Header {
    uint32_t tag = 0;
    std::string vr;
    uint32_t length = 0;
    uint64_t value = 0;  // where the value begins
};

// The VRs that follow their two letters with two reserved bytes and a four-byte length.
bool longLength(const std::string& vr)
{
    for (const char* v : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
        if (vr == v) return true;
    return false;
}

Header header(File& f, uint64_t at, bool explicitVr)
{
    Header h;
    // Group in the high half, element in the low; each is a little-endian u16.
    h.tag = uint32_t(f.u16(at)) << 16 | f.u16(at + 2);
    // Item and delimiter tags (group 0xFFFE) carry no VR even in explicit VR, so they share the
    // implicit layout: tag, then a 4-byte length.
    if (h.tag >> 16 == 0xFFFE || !explicitVr) {
        h.length = f.u32(at + 4);
        h.value = at + 8;
    } else {
        h.vr = f.bytes(at + 4, 2);
        // Long form: VR, 2 reserved bytes, 4-byte length at +8, value at +12. Short form: VR, then
        // a 2-byte length at +6, value at +8.
        if (longLength(h.vr)) {
            h.length = f.u32(at + 8);
            h.value = at + 12;
        } else {
            h.length = f.u16(at + 6);
            h.value = at + 8;
        }
    }
    return h;
}

uint64_t pastItemElements(File& f, uint64_t at, bool explicitVr, int depth);

// Past a value of undefined length: its items, then the sequence delimiter.
uint64_t pastUndefined(File& f, uint64_t at, bool explicitVr, int depth)
{
    if (depth > kMostNesting) throw std::runtime_error("nested too deep");
    for (;;) {
        const Header h = header(f, at, false);
        // The sequence delimiter ends the value; its zero length means the walk resumes right
        // after its 8-byte header.
        if (h.tag == 0xFFFEE0DD) return h.value;
        if (h.tag != 0xFFFEE000) throw std::runtime_error("no item in a value of undefined length");
        // An item of defined length is skipped by its length, and one of undefined length is
        // walked element by element.
        at = h.length == kUndefined ? pastItemElements(f, h.value, explicitVr, depth + 1) : h.value + h.length;
    }
}

// Past the elements of an item of undefined length, then its delimiter.
uint64_t pastItemElements(File& f, uint64_t at, bool explicitVr, int depth)
{
    for (;;) {
        const Header h = header(f, at, explicitVr);
        if (h.tag == 0xFFFEE00D) return h.value;
        // The elements inside an UN value are read as implicit VR whatever the outer syntax.
        at = h.length == kUndefined ? pastUndefined(f, h.value, explicitVr && h.vr != "UN", depth) : h.value + h.length;
    }
}

// The transfer syntax's UID in the meta header, and where the data set begins.
uint64_t metaHeader(File& f, std::string& syntax)
{
    // A 128-byte preamble comes before the marker.
    if (f.bytes(128, 4) != "DICM") throw std::runtime_error("no DICM");
    const Header length = header(f, 132, true);
    if (length.tag != 0x00020000 || length.length != 4) throw std::runtime_error("no meta group length");
    // The group length counts the bytes after its own value: value at 140 and group length 200
    // give end = 344.
    const uint64_t end = length.value + 4 + f.u32(length.value);
    uint64_t at = length.value + 4;
    while (at < end) {
        const Header h = header(f, at, true);
        // If the tag repeats, the last occurrence wins.
        if (h.tag == 0x00020010) syntax = f.bytes(h.value, h.length);
        at = h.value + h.length;
    }
    while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' ')) syntax.pop_back();
    return end;
}
}  // namespace

StandardReading readStandard(const std::string& path)
{
    StandardReading r;
    try {
        File f(path);
        std::string syntax;
        uint64_t at = metaHeader(f, syntax);
        const bool explicitVr = syntax == "1.2.840.10008.1.2.1";
        // Only these two syntaxes are read, and any other is reported by its UID.
        if (!explicitVr && syntax != "1.2.840.10008.1.2") throw std::runtime_error("syntax " + syntax);
        for (;;) {
            if (f.endsAt(at)) throw std::runtime_error("no pixel data");
            const Header h = header(f, at, explicitVr);
            // If a tag repeats, it appears twice in tags while the maps keep only its last header.
            r.tags.push_back(h.tag);
            r.lengths[h.tag] = h.length;
            r.offsets[h.tag] = h.value;
            r.headers[h.tag] = at;
            if (h.tag == 0x7FE00010) {
                if (h.length == kUndefined) throw std::runtime_error("encapsulated pixel data");
                r.pixels = f.bytes(h.value, h.length);
                return r;
            }
            if (h.length == kUndefined) {
                // Elements of undefined length have their values skipped and not stored.
                at = pastUndefined(f, h.value, explicitVr && h.vr != "UN", 0);
                continue;
            }
            // Only values of 64 bytes or less are read into values.
            if (h.length <= 64) r.values[h.tag] = f.bytes(h.value, h.length);
            at = h.value + h.length;
        }
    } catch (const std::exception& e) {
        r.fault = e.what();
    }
    return r;
}

}  // namespace dicomfx
