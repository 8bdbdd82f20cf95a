/*
 * Walks a data set's headers, without reading values, the way DCMTK's parser would read them, and
 * tallies the cost of that parse in out_. dataSet sets the window and starts elements, which reads
 * each header, checks order and bounds and hands it to element; element picks a Kind and goes on
 * to value, sequence or fragments, and sequence calls elements again for each item, with recursion
 * bounded by maxDepth. Values, sequences and items each go through count, which refuses once the
 * allowance is passed. A Step other than Ok is passed up unchanged, except where a private value
 * or item that fails as a sequence is taken as a value or fragment.
 */
#include "dicom_element_walk.h"

#include <algorithm>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dctag.h>

#include "dicom_value_limits.h"

namespace dicomwalk {
namespace {
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000, kItemEnd = 0xE00D, kSequenceEnd = 0xE0DD;
// The syntax that the items of an unknown VR of undefined length are read in.
const Syntax kImplicitLittle{false, false};

bool isDelimiter(uint16_t group, uint16_t element)
{
    return group == kItemGroup && (element == kItem || element == kItemEnd || element == kSequenceEnd);
}

// How DCMTK's parser reads an element (DcmItem::newDicomElement).
enum class Kind {
    Plain,                     // a value of its length
    Sequence,                  // items in the data set's syntax
    UnknownSequence,           // items in implicit VR little endian (an unknown VR of undefined length)
    Pixels,                    // encapsulated pixel data when undefined, else a value
    PrivatePixels,             // undefined: fragments, when the private dictionary says so
    MaybeSequence,             // implicit VR private data: a sequence if the private dictionary says so
    MaybeSequenceOfFragments,  // the same of undefined length: a sequence or fragments
    Broken,
};

bool isOverlayData(uint16_t group, uint16_t element)
{
    // The mask keeps the high byte and bit 0, so only the even groups 6000 to 60FE match; e.g.
    // 6002 matches, while 6001 and 6100 do not.
    return (group & 0xFF01) == 0x6000 && element == 0x3000;
}

Kind kindOf(const ElementHeader& h, bool implicitVr)
{
    const bool undefined = h.length == kUndefinedLength;
    const bool privateGroup = (h.group & 1) != 0;
    // A private data element (odd group, element 1000 or above) that the dictionary does not know
    // gets no VR in implicit VR, so its kind waits on its bytes.
    if (implicitVr && privateGroup && h.element >= 0x1000 && h.vr == EVR_UNKNOWN)
        return undefined ? Kind::MaybeSequenceOfFragments : Kind::MaybeSequence;
    const DcmTagKey key(h.group, h.element);
    switch (h.vr) {
    case EVR_SQ: return Kind::Sequence;
    case EVR_UN:
    case EVR_UNKNOWN:
    // An unknown VR of undefined length holds items in implicit VR little endian; of defined
    // length it is a plain value.
    case EVR_UNKNOWN2B: return undefined ? Kind::UnknownSequence : Kind::Plain;
    case EVR_px:
    case EVR_PixelData: return Kind::Pixels;
    case EVR_ox:
    case EVR_OB:
    case EVR_OW:
        if (key == DCM_PixelData) return Kind::Pixels;
        // Overlay data and ox values need a defined length.
        if (isOverlayData(h.group, h.element) || h.vr == EVR_ox) return undefined ? Kind::Broken : Kind::Plain;
        if (key == DCM_VOILUTSequence && !undefined) return Kind::Broken;
        // An undefined OB or OW elsewhere is taken as fragments only in a private group.
        if (undefined) return privateGroup ? Kind::PrivatePixels : Kind::Broken;
        return Kind::Plain;
    case EVR_na:
    case EVR_item:
    case EVR_metainfo:
    case EVR_dataset:
    case EVR_fileFormat:
    case EVR_dicomDir:
    case EVR_dirRecord:
    case EVR_pixelSQ:
    case EVR_pixelItem: return Kind::Broken;
    // Any other VR is a plain value when its length is defined.
    default: return undefined ? Kind::Broken : Kind::Plain;
    }
}

// A private value of defined length that begins as a sequence does.
bool beginsAsSequence(ByteWindow& in, uint32_t length, bool bigEndian)
{
    // Only peeks, and only when the value can hold a full 8-byte item header; e.g. a 6-byte
    // private value is never taken for a sequence.
    const char* p = length >= 8 ? in.look(4) : nullptr;
    return p && word16(p, bigEndian) == kItemGroup &&
           (word16(p + 2, bigEndian) == kItem || word16(p + 2, bigEndian) == kSequenceEnd);
}
}  // namespace

Syntax syntaxOf(E_TransferSyntax xfer)
{
    const DcmXfer x(xfer);
    return {x.isExplicitVR() != OFFalse, x.getByteOrder() == EBO_BigEndian};
}

uint16_t word16(const char* p, bool bigEndian)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
}

uint32_t word32(const char* p, bool bigEndian)
{
    // Joins the two 16-bit words in the given order: bytes 01 02 03 04 give 0x04030201 little
    // endian and 0x01020304 big endian.
    const uint32_t a = word16(p, bigEndian), b = word16(p + 2, bigEndian);
    return bigEndian ? a << 16 | b : b << 16 | a;
}

DcmEVR vrNamed(char first, char second)
{
    // Built once, with one entry for each pair of bytes, indexed by first << 8 | second.
    static const std::vector<DcmEVR> table = [] {
        std::vector<DcmEVR> t(1 << 16);
        // Unknown: letters name a VR yet to come (4-byte length), the rest none.
        const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
        for (size_t k = 0; k < t.size(); ++k) {
            const char a = char(k >> 8), b = char(k & 0xFF);
            t[k] = letter(a) && letter(b) && !(a == '?' && b == '?') ? EVR_UNKNOWN : EVR_UNKNOWN2B;
        }
        // The first of DCMTK's table that the two characters begin wins.
        for (int e = EVR_UNKNOWN2B; e >= 0; --e) {
            const DcmVR vr{DcmEVR(e)};
            // Internal VRs keep the default entry, so their names map to no VR of their own.
            if (vr.isForInternalUseOnly()) continue;
            const char* name = vr.getVRName();
            t[size_t(uint8_t(name[0])) << 8 | uint8_t(name[1])] = DcmEVR(e);
        }
        return t;
    }();
    // The uint8_t casts keep a negative char from indexing outside the table.
    return table[size_t(uint8_t(first)) << 8 | uint8_t(second)];
}

bool readElementHeader(ByteWindow& in, const Syntax& s, ElementHeader& h)
{
    const char* p = in.look(8);
    if (!p) return false;
    h.group = word16(p, s.bigEndian);
    h.element = word16(p + 2, s.bigEndian);
    h.delimiter = isDelimiter(h.group, h.element);
    // Delimiters and implicit VR headers are a tag then a 32-bit length; the VR comes from DCMTK's
    // dictionary, or is EVR_na for a delimiter.
    if (h.delimiter || !s.explicitVr) {
        h.vr = h.delimiter ? EVR_na : DcmTag(h.group, h.element).getEVR();
        h.length = word32(p + 4, s.bigEndian);
        return in.skip(8);
    }
    // DCMTK reads the "OX" some writers give pixel data as OW.
    const bool pixelsOX = h.group == 0x7FE0 && h.element == 0x0010 && p[4] == 'O' && p[5] == 'X';
    const DcmVR vr(pixelsOX ? EVR_OW : vrNamed(p[4], p[5]));
    h.vr = vr.getEVR();
    // A VR that resolves to EVR_na takes bytes 4 to 7 as a 32-bit length, as a header without VR
    // does.
    if (h.vr == EVR_na) {
        h.length = word32(p + 4, s.bigEndian);
        return in.skip(8);
    }
    if (!vr.usesExtendedLengthEncoding()) {
        h.length = word16(p + 6, s.bigEndian);
        return in.skip(8);
    }
    // Long form: VR, two reserved bytes, then a 32-bit length in bytes 8 to 11; false when the
    // window ends inside them.
    p = in.look(12);
    if (!p) return false;
    h.length = word32(p + 8, s.bigEndian);
    return in.skip(12);
}

Step ElementWalk::dataSet(ByteWindow& in, const Syntax& s)
{
    in_ = &in;
    // The top level has neither end nor limit, starts at depth 0 and gets the strict checks.
    return elements(s, kNoEnd, kNoEnd, 0, true, true);
}

Step ElementWalk::count(uint64_t loadedBytes)
{
    ++out_.objects;
    out_.parsedBytes += kParsedObjectBytes + loadedBytes;
    // Refused at the first count that takes parsedBytes past the allowance, not at reaching it.
    return out_.parsedBytes > bounds_.allowance ? Step::Refused : Step::Ok;
}

Step ElementWalk::value(uint32_t length, bool fragment, bool loaded)
{
    const bool large = length > bounds_.loadAtMost;
    // A value above loadAtMost that is not a fragment means that not every large value is pixel
    // data.
    if (large && !fragment) out_.largeValuesArePixels = false;
    out_.valueBytes += length;
    // Value bytes are charged only when held: loaded by the read, when every value is loaded, or
    // at most loadAtMost; e.g. with loadAtMost 1024, a 5000-byte value costs only its object.
    if (const Step st = count(loaded || everyValueLoaded_ || !large ? length : 0); st != Step::Ok) return st;
    return in_->skip(length) ? Step::Ok : Step::Broken;
}

// Past the rest of a value the walk took for a sequence and DCMTK may not.
Step ElementWalk::passTo(uint64_t end)
{
    // Refused when the walk has already gone past end.
    return in_->offset() <= end && in_->skip(end - in_->offset()) ? Step::Ok : Step::Refused;
}

Step ElementWalk::elements(const Syntax& s, uint64_t end, uint64_t limit, int depth, bool strict, bool topLevel)
{
    // end is this data set's own defined end and limit the nearest enclosing defined end, kNoEnd
    // for none; last and first carry the previous tag for the order check.
    ByteWindow& in = *in_;
    uint32_t last = 0;
    bool first = true;
    for (;;) {
        const uint64_t at = in.offset();
        // Landing exactly on end finishes the item; overshooting it is refused.
        if (end != kNoEnd && at >= end) return at == end ? Step::Ok : Step::Refused;
        // Only the top level may end where the bytes end.
        if (topLevel && !in.look(1)) return Step::Ok;
        ElementHeader h;
        if (!readElementHeader(in, s, h)) return Step::Broken;
        const uint64_t after = in.offset();
        // DCMTK reads on past the end of an item when a header crosses it.
        if (after > limit) return Step::Refused;
        if (h.delimiter) {
            // An item delimiter ends the item (and the data set); the others are misplaced.
            if (h.element != kItemEnd) return Step::Broken;
            // An item delimiter inside a defined-length item must close exactly at its end.
            return end == kNoEnd || after == end ? Step::Ok : Step::Refused;
        }
        uint64_t mostBytes = 0;
        const bool read = readAttributeLimit(h.group, h.element, mostBytes);
        if (strict) {
            const uint32_t tag = uint32_t(h.group) << 16 | h.element;
            // Strict data sets need strictly ascending tags and none in group 0; e.g. (0028,0010)
            // after (0028,0011), or a repeated tag, is refused.
            if (h.group == 0 || (!first && tag <= last)) return Step::Refused;
            last = tag;
            first = false;
            if (read && h.length != kUndefinedLength && h.length > mostBytes) return Step::Refused;
        }
        if (h.length != kUndefinedLength) {
            // DCMTK refuses a value longer than the rest of its item.
            if (end != kNoEnd && h.length > end - after) return Step::Broken;
            // A value that runs past an enclosing defined end is refused instead.
            if (limit != kNoEnd && h.length > limit - after) return Step::Refused;
        }
        // The read loads an attribute of any number of values whole.
        const bool loadedByTheRead = read && mostBytes == UINT64_MAX;
        if (const Step st = element(s, h, limit, depth, strict, loadedByTheRead); st != Step::Ok) return st;
    }
}

Step ElementWalk::element(const Syntax& s, const ElementHeader& h, uint64_t limit, int depth, bool strict,
                         bool loadedByTheRead)
{
    switch (kindOf(h, !s.explicitVr)) {
    case Kind::Plain: return value(h.length, false, loadedByTheRead);
    case Kind::Sequence: return sequence(s, h.length, limit, depth, strict, false);
    case Kind::UnknownSequence: return sequence(kImplicitLittle, h.length, limit, depth, strict, false);
    case Kind::Pixels:
        return h.length == kUndefinedLength ? fragments(s, limit) : value(h.length, false, false);
    case Kind::PrivatePixels: return fragments(s, limit);
    case Kind::MaybeSequence: {
        if (!beginsAsSequence(*in_, h.length, s.bigEndian)) return value(h.length, false, false);
        // The guessed sequence may not read past the value's own end, and goes without the strict
        // checks.
        const uint64_t end = in_->offset() + h.length;
        const Step st = sequence(s, h.length, std::min(limit, end), depth, false, false);
        // Broken as a sequence: DCMTK's parse fails there, or it is a value.
        return st == Step::Broken ? passTo(end) : st;
    }
    case Kind::MaybeSequenceOfFragments:
        // The private dictionary's sequences are read in the data set's syntax.
        if (s.bigEndian) return Step::Refused;
        // Each item of defined length is tried as a data set and taken as a fragment when that
        // fails.
        return sequence(s, h.length, limit, depth, strict, true);
    case Kind::Broken: return Step::Broken;
    }
    return Step::Broken;
}

Step ElementWalk::sequence(const Syntax& s, uint32_t length, uint64_t limit, int depth, bool strict,
                           bool itemsMaybeFragments)
{
    ByteWindow& in = *in_;
    // Each sequence goes one level deeper; past maxDepth the file is refused.
    if (depth + 1 > bounds_.maxDepth) return Step::Refused;
    if (const Step st = count(0); st != Step::Ok) return st;
    // A defined sequence ends at its length, an undefined one only at its delimiter.
    const uint64_t end = length == kUndefinedLength ? kNoEnd : in.offset() + length;
    // No item may pass this sequence's end or any enclosing one.
    const uint64_t inner = std::min(limit, end);
    for (;;) {
        const uint64_t at = in.offset();
        if (end != kNoEnd && at >= end) return at == end ? Step::Ok : Step::Refused;
        const char* p = in.look(8);
        if (!p) return Step::Broken;
        const uint16_t group = word16(p, s.bigEndian), element = word16(p + 2, s.bigEndian);
        const uint32_t itemLength = word32(p + 4, s.bigEndian);
        in.skip(8);
        const uint64_t after = in.offset();
        if (after > inner) return Step::Refused;
        if (group == kItemGroup && element == kSequenceEnd)
            return end == kNoEnd || after == end ? Step::Ok : Step::Refused;
        if (group != kItemGroup || element != kItem) return Step::Broken;
        if (const Step st = count(0); st != Step::Ok) return st;
        if (itemLength == kUndefinedLength) {
            // An undefined item is walked to its item delimiter, still bounded by inner.
            if (const Step st = elements(s, kNoEnd, inner, depth + 1, strict, false); st != Step::Ok) return st;
            continue;
        }
        if (itemLength > inner - after) return Step::Refused;
        const uint64_t itemEnd = after + itemLength;
        // A defined item is a data set whose end and limit are both its own end.
        const Step st = elements(s, itemEnd, itemEnd, depth + 1, strict && !itemsMaybeFragments, false);
        if (st == Step::Broken && itemsMaybeFragments) {
            // A fragment, not an item: counted as fragments are.
            out_.valueBytes += itemLength;
            const bool held = everyValueLoaded_ || itemLength <= bounds_.loadAtMost;
            if (const Step counted = count(held ? itemLength : 0); counted != Step::Ok) return counted;
            // elements may have stopped early, so the rest of the fragment is passed.
            if (passTo(itemEnd) != Step::Ok) return Step::Refused;
            continue;
        }
        if (st != Step::Ok) return st;
    }
}

Step ElementWalk::fragments(const Syntax& s, uint64_t limit)
{
    ByteWindow& in = *in_;
    // The pixel sequence costs one object; each fragment then costs one more through value.
    if (const Step st = count(0); st != Step::Ok) return st;
    for (;;) {
        const char* p = in.look(8);
        if (!p) return Step::Broken;
        const uint16_t group = word16(p, s.bigEndian), element = word16(p + 2, s.bigEndian);
        const uint32_t length = word32(p + 4, s.bigEndian);
        in.skip(8);
        if (in.offset() > limit) return Step::Refused;
        if (group == kItemGroup && element == kSequenceEnd) return Step::Ok;
        // Only items of defined length may follow up to the sequence delimiter; the offset table
        // is one of them.
        if (group != kItemGroup || element != kItem || length == kUndefinedLength) return Step::Broken;
        if (limit != kNoEnd && length > limit - in.offset()) return Step::Refused;
        // Marked as fragments, large ones leave largeValuesArePixels as it stands.
        if (const Step st = value(length, true, false); st != Step::Ok) return st;
    }
}

}  // namespace dicomwalk
