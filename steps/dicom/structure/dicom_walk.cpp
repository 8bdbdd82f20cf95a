/*
 * Walks a DICOM file's bytes once, from the meta header to the pixel data. metaHeader reads group
 * 0002 through the file's window to learn the named transfer syntax. walk then takes that syntax,
 * or a guess from the first bytes, switches in_ to an inflating window for a deflated data set,
 * and runs elements over the data set. elements keeps wanted values, hands wanted sequences to
 * keptSequence (which walks only their first item, through elements again), and passes the rest
 * with pass. Every failure goes through broken, which writes the reason and returns false.
 */
#include "dicom_walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcvr.h>

#include "inflated_bytes.h"
#include "syntax_facts.h"
#include "undefined_length.h"

namespace {
// A preamble of 128 bytes, then the four-byte mark, opens a file that has them.
constexpr size_t kPreamble = 128;
// An end not known in advance: the walk stops at a delimiter or at the end of the bytes.
constexpr uint64_t kNoEnd = UINT64_MAX;
constexpr uint32_t kTransferSyntaxTag = 0x00020010;

uint16_t swapped(uint16_t v) { return uint16_t(v << 8 | v >> 8); }

bool standardVr(const char* p)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const char name[3] = {p[0], p[1], '\0'};
    return letter(p[0]) && letter(p[1]) && DcmVR(name).isStandard();
}

// The syntax of a data set or meta header that names none, guessed from its
// first tag and VR as DCMTK guesses it: the byte order in which the tag is a
// known one (group above 0xff when both are), explicit VR when a VR follows.
ElementSyntax guessFromTagAndVr(const char* p)
{
    const uint16_t group = word16(p, false), element = word16(p + 2, false);
    const DcmTag little(group, element), big(swapped(group), swapped(element));
    const bool littleKnown = little.error().good(), bigKnown = big.error().good();
    bool bigEndian = false;
    // When only one order gives a known tag, that order wins; when neither does, little endian
    // stays.
    if (littleKnown != bigKnown) bigEndian = bigKnown;
    else if (littleKnown) bigEndian = little.getGTag() > 0xff && big.getGTag() <= 0xff;
    return {standardVr(p + 4), bigEndian};
}

E_TransferSyntax syntaxOf(const ElementSyntax& s)
{
    if (s.bigEndian) return s.explicitVr ? EXS_BigEndianExplicit : EXS_BigEndianImplicit;
    return s.explicitVr ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit;
}

// The files of a directory mostly begin alike: each thread keeps its last guess.
E_TransferSyntax guessSyntax(ByteWindow& in)
{
    const char* p = in.look(6);
    // Fewer than six bytes: explicit VR little endian is assumed.
    if (!p) return EXS_LittleEndianExplicit;
    thread_local std::string lastBytes;
    thread_local E_TransferSyntax lastGuess = EXS_Unknown;
    // The guess is redone only when the six bytes differ from the last ones this thread saw.
    if (lastBytes.compare(0, std::string::npos, p, 6) != 0) {
        lastBytes.assign(p, 6);
        lastGuess = syntaxOf(guessFromTagAndVr(p));
    }
    return lastGuess;
}

// The transfer syntax a UID names, white space removed, up to the first zero
// byte. Each thread keeps the last one it looked up.
E_TransferSyntax namedSyntax(const std::string& value)
{
    std::string uid;
    for (const char c : value) {
        if (c == '\0') break;
        // Spaces, tabs and line breaks are dropped anywhere in the value, not only at its ends.
        if (!std::strchr(" \t\n\v\f\r", c)) uid += c;
    }
    thread_local std::string lastUid;
    thread_local E_TransferSyntax lastSyntax = EXS_Unknown;
    if (uid != lastUid) {
        lastUid = uid;
        // An empty UID names no syntax, and DcmXfer is not asked about it.
        lastSyntax = uid.empty() ? EXS_Unknown : DcmXfer(uid.c_str()).getXfer();
    }
    return lastSyntax;
}

// Group 0002 next, in either byte order.
bool metaNext(ByteWindow& in)
{
    const char* p = in.look(2);
    // The first two bytes are the group: 02 00 in little endian, 00 02 in big endian.
    return p && ((p[0] == 2 && p[1] == 0) || (p[0] == 0 && p[1] == 2));
}

// The level goes in the high 32 bits and the tag in the low ones, so one tag is kept once at each
// level.
uint64_t key(KeptLevel level, uint32_t tag) { return uint64_t(level) << 32 | tag; }
}  // namespace

// The inflater reads from the file's window within the bound on inflated header bytes, and a
// second window over it serves the walk. bytes is declared first, so it exists before window
// refers to it.
struct DicomWalk::Inflated {
    explicit Inflated(ByteWindow& deflated) : bytes(deflated, kMostInflatedHeaderBytes), window(bytes) {}
    InflatedBytes bytes;
    ByteWindow window;
};

// Until a deflated data set is met, the walk reads through the file's window itself.
DicomWalk::DicomWalk(ByteSource& file) : file_(file), in_(&file_) {}

DicomWalk::~DicomWalk() = default;

ByteWindow& DicomWalk::dataSet(uint64_t more)
{
    if (inflated_) inflated_->bytes.raiseLimit(more);
    return *in_;
}

bool DicomWalk::broken(const char* what, std::string& reason) const
{
    // Always returns false, so callers return it directly. A reached limit or damaged inflation
    // outranks the message, which otherwise gets the current offset.
    if (inflated_ && inflated_->bytes.atLimit()) {
        reason = "its deflated data set is longer than 64 MiB before the pixel data";
    } else if (inflated_ && inflated_->bytes.damaged()) {
        reason = "its deflated data set is damaged";
    } else {
        reason = std::string(what) + " at byte " + std::to_string(in_->offset());
        if (inflated_) reason += " of the inflated data set";
    }
    return false;
}

bool DicomWalk::metaHeader(bool& dicmMark, E_TransferSyntax& named, std::string& reason)
{
    // A file shorter than 132 bytes has no mark, and its first bytes are then read as a meta
    // header or as the data set.
    const char* p = file_.look(kPreamble + 4);
    dicmMark = p && std::memcmp(p + kPreamble, "DICM", 4) == 0;
    if (dicmMark) file_.skip(kPreamble + 4);
    if (!metaNext(file_)) return true;
    // The meta header's own encoding is guessed from its first element.
    const ElementSyntax s = elementSyntaxOf(guessSyntax(file_));
    while (metaNext(file_)) {
        ElementHeader h;
        if (!readElementHeader(file_, s, h)) return broken("the file ends inside the meta header", reason);
        if (h.length == kUndefinedLength) return broken("a meta header element of undefined length", reason);
        // A transfer syntax value longer than the kept bound is passed like any other element, and
        // a later copy overwrites an earlier one.
        if (h.tag == kTransferSyntaxTag && h.length <= kMostKeptValueBytes) {
            std::string uid(h.length, '\0');
            if (file_.take(uid.data(), h.length) != h.length)
                return broken("the file ends inside the meta header", reason);
            named = namedSyntax(uid);
        } else if (!file_.skip(h.length)) {
            return broken("the file ends inside the meta header", reason);
        }
    }
    return true;
}

bool DicomWalk::walk(WalkedFile& out, std::string& reason)
{
    out = WalkedFile{};
    E_TransferSyntax named = EXS_Unknown;
    if (!metaHeader(out.dicmMark, named, reason)) return false;
    // A syntax named in the meta header wins; otherwise it is guessed from the data set's first
    // bytes.
    out.syntax = named != EXS_Unknown ? named : guessSyntax(file_);
    const SyntaxFacts& facts = syntaxFacts(out.syntax);
    ElementSyntax s = elementSyntaxOf(out.syntax);
    if (facts.deflated) {
        out.deflated = true;
        inflated_ = std::make_unique<Inflated>(file_);
        in_ = &inflated_->window;
        // Once inflated, a deflated data set is read as explicit VR little endian.
        s = ElementSyntax{true, false};
    } else if (facts.otherStreamCompression) {
        reason = "its data set is compressed in a way the program does not read";
        return false;
    }
    seen_.clear();
    return elements(KeptLevel::DataSet, s, kNoEnd, out, -1, reason);
}

bool DicomWalk::elements(KeptLevel level, const ElementSyntax& s, uint64_t end, WalkedFile& out, int parent,
                         std::string& reason)
{
    ByteWindow& in = *in_;
    const bool dataSet = level == KeptLevel::DataSet;
    for (;;) {
        if (end != kNoEnd) {
            const uint64_t at = in.offset();
            // Reaching the bound exactly ends the item; passing it means an element's length
            // overran the item.
            if (at >= end) return at == end || broken("an element runs past the end of its item", reason);
            in.skipZeroWords(end - at);
            // Zeros that fill the item to its end finish it on the next turn of the loop.
            if (in.offset() == end) continue;
        } else {
            in.skipZeroWords(UINT64_MAX);  // empty (0000,0000) elements
            if (dataSet && !in.look(1)) {
                const bool cut = inflated_ && (inflated_->bytes.atLimit() || inflated_->bytes.damaged());
                // The end of the bytes ends the data set, unless inflation stopped short. broken
                // then reports the inflation's reason, so the empty text never shows.
                return !cut || broken("", reason);
            }
        }
        ElementHeader h;
        if (!readElementHeader(in, s, h)) return broken("the file ends inside an element header", reason);
        if (h.isDelimiter()) {
            // Only an item of undefined length ends at its delimiter; inside a bounded item, any
            // delimiter is refused.
            if (!dataSet && end == kNoEnd && h.isItemEnd()) return true;
            if (dataSet) continue;  // a stray delimiter between elements: passed
            return broken("an item or delimiter where an element is due", reason);
        }
        if (dataSet && h.tag == kPixelDataTag) {
            out.pixels.found = true;
            out.pixels.vr[0] = h.vr[0];
            out.pixels.vr[1] = h.vr[1];
            out.pixels.length = h.length;
            out.pixels.offset = inflated_ ? 0 : in.offset();
            // With a defined length, the walk stops at the value's first byte without reading it.
            if (h.length != kUndefinedLength) return true;
            // Fragments: their items, to the delimiter.
            return walkFragmentItems(in, out.pixels.offset, out.pixels.items, reason);
        }
        const WantedElement* w = wantedElement(level, h.tag);
        // Only the first of each wanted tag at a level is kept, and later ones are passed.
        if (w && std::find(seen_.begin(), seen_.end(), key(level, h.tag)) == seen_.end()) {
            seen_.push_back(key(level, h.tag));
            // An explicit VR UN of undefined length holds a sequence in
            // implicit VR little endian.
            const bool unknown = s.explicitVr && h.vrIs("UN") && h.length == kUndefinedLength;
            // Implicit VR gives no VR, so any wanted element that keeps items is read as a
            // sequence.
            const bool sequence = h.vrIs("SQ") || !s.explicitVr || unknown;
            if (w->items != KeptLevel::None && sequence) {
                if (!keptSequence(h, *w, unknown ? kImplicitLittle : s, out, parent, reason)) return false;
                continue;
            }
            if (w->items == KeptLevel::None && h.length != kUndefinedLength) {
                // A value within its bound is copied into kept. A longer one is passed, and it
                // sets overlong when that element refuses a decode.
                if (h.length <= w->mostBytes) {
                    KeptElement e;
                    e.tag = h.tag;
                    e.vr[0] = h.vr[0];
                    e.vr[1] = h.vr[1];
                    e.parent = parent;
                    e.value.resize(h.length);
                    if (in.take(e.value.data(), h.length) != h.length)
                        return broken("the file ends inside a value", reason);
                    out.kept.push_back(std::move(e));
                    continue;
                }
                out.overlong = out.overlong || w->longerRefuses;
            }
        }
        // Everything not kept, including wanted values of undefined length, is passed by its
        // length or up to its delimiter.
        if (!pass(h, s, reason)) return false;
    }
}

bool DicomWalk::keptSequence(const ElementHeader& h, const WantedElement& w, const ElementSyntax& s, WalkedFile& out,
                             int parent, std::string& reason)
{
    ByteWindow& in = *in_;
    // The sequence goes into kept before its children, so its index is the parent they record.
    const int index = int(out.kept.size());
    KeptElement sequence;
    sequence.tag = h.tag;
    sequence.vr[0] = h.vr[0];
    sequence.vr[1] = h.vr[1];
    sequence.parent = parent;
    sequence.sequence = true;
    out.kept.push_back(sequence);
    const uint64_t end = h.length == kUndefinedLength ? kNoEnd : in.offset() + h.length;
    for (bool first = true;; first = false) {
        if (end != kNoEnd) {
            const uint64_t at = in.offset();
            if (at >= end) return at == end || broken("an item runs past the end of its sequence", reason);
        }
        ElementHeader item;
        if (!readElementHeader(in, s, item)) return broken("the file ends inside a sequence", reason);
        // A sequence end closes only a sequence of undefined length; in a bounded one it is
        // refused as a non-item.
        if (item.isSequenceEnd() && end == kNoEnd) return true;
        if (!item.isItem()) return broken("an element where an item is due", reason);
        const bool undefined = item.length == kUndefinedLength;
        if (first) {
            // Only the first item is walked for kept elements; the rest are passed whole.
            if (!elements(w.items, s, undefined ? kNoEnd : in.offset() + item.length, out, index, reason)) return false;
        } else if (undefined) {
            if (passUndefinedItem(in, s) != PassResult::Passed) return broken("a malformed item", reason);
        } else if (!in.skip(item.length)) {
            return broken("the file ends inside an item", reason);
        }
    }
}

bool DicomWalk::pass(const ElementHeader& h, const ElementSyntax& s, std::string& reason)
{
    if (h.length != kUndefinedLength) return in_->skip(h.length) || broken("the file ends inside a value", reason);
    // Ended means the bytes ran out and Broken means a malformed value; both lead to false.
    switch (passUndefinedValue(*in_, s, s.explicitVr && h.vrIs("UN"))) {
    case PassResult::Passed: return true;
    case PassResult::Ended: return broken("the file ends inside a value of undefined length", reason);
    case PassResult::Broken: break;
    }
    return broken("a malformed value of undefined length", reason);
}
