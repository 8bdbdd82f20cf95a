/*
 * Writes the canonical DICOM stream in separate pieces and parses it incrementally. canonicalHead
 * holds the meta header and the kept elements. canonicalPixelData gives only the framing around
 * frame 0's bytes, a head before them and a tail after, so those bytes never have to be copied
 * into it. CanonicalParse takes the pieces in order, the last one with `last` set, and oneFrame
 * then rewrites Number of Frames. Writer builds each header in a small buffer and appends it in
 * one call.
 */
#include "canonical_data_set.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>

#include "dicom_walk.h"
#include "element_header.h"
#include "frame_zero.h"
#include "syntax_facts.h"

namespace {
// Passed as the value-length limit, so DCMTK loads every value.
constexpr Uint32 kLoadEveryValue = 0xFFFFFFFFu;

// Element headers in a syntax, each gathered in a few bytes and appended once.
class Writer {
public:
    Writer(std::string& out, const ElementSyntax& s) : out_(out), s_(s) {}

    void word32(uint32_t v)
    {
        // A lone 32-bit word in the syntax's byte order; it serves as the meta group length's
        // value.
        Header h(s_);
        h.word32(v);
        h.appendTo(out_);
    }
    // An element header; a VR of 2-byte lengths cannot hold a longer value,
    // which is then written as OB.
    void header(uint32_t tag, const char* vr, uint32_t length)
    {
        Header h(s_);
        h.tag(tag);
        if (!s_.explicitVr) {
            h.word32(length);
        } else {
            // For example, a 70000-byte LO value is written as OB.
            if (!hasLongLength(vr[0], vr[1]) && length > 0xFFFF) vr = "OB";
            h.chars(vr);
            // Long-length VRs carry two reserved zero bytes, then a 32-bit length.
            if (hasLongLength(vr[0], vr[1])) {
                h.word16(0);
                h.word32(length);
            } else {
                h.word16(uint16_t(length));
            }
        }
        h.appendTo(out_);
    }
    void delimiter(uint16_t element, uint32_t length)
    {
        Header h(s_);
        // Item and delimiter tags carry no VR in either form, only a 32-bit length.
        h.tag(uint32_t(kItemGroup) << 16 | element);
        h.word32(length);
        h.appendTo(out_);
    }
    void bytes(const std::string& b) { out_ += b; }
    // A writer of the same bytes in another syntax.
    Writer in(const ElementSyntax& s) const { return Writer(out_, s); }

private:
    class Header {
    public:
        explicit Header(const ElementSyntax& s) : big_(s.bigEndian) {}
        void word16(uint16_t v)
        {
            b_[n_++] = char(big_ ? v >> 8 : v);
            b_[n_++] = char(big_ ? v : v >> 8);
        }
        void word32(uint32_t v)
        {
            word16(uint16_t(big_ ? v >> 16 : v));
            word16(uint16_t(big_ ? v : v >> 16));
        }
        void tag(uint32_t t)
        {
            word16(uint16_t(t >> 16));
            word16(uint16_t(t));
        }
        void chars(const char* two)
        {
            b_[n_++] = two[0];
            b_[n_++] = two[1];
        }
        void appendTo(std::string& out) const { out.append(b_, n_); }

    private:
        bool big_;
        // Twelve bytes fit the longest header: tag 4, VR 2, reserved 2 and length 4.
        char b_[12] = {};
        size_t n_ = 0;
    };

    std::string& out_;
    ElementSyntax s_;
};

// The kept elements standing in `parent`, in ascending tag order, each sequence
// followed by its first item.
void writeLevel(Writer& w, const KeptElements& kept, int parent)
{
    std::vector<int> level;
    for (int k = 0; k < int(kept.size()); ++k)
        if (kept[size_t(k)].parent == parent) level.push_back(k);
    // The stable sort keeps duplicate tags in their walk order.
    std::stable_sort(level.begin(), level.end(), [&](int a, int b) { return kept[size_t(a)].tag < kept[size_t(b)].tag; });
    for (const int k : level) {
        const KeptElement& e = kept[size_t(k)];
        if (e.sequence) {
            // As the file has it: a sequence, or a UN whose items are in
            // implicit VR little endian.
            const bool unknown = e.vr[0] == 'U' && e.vr[1] == 'N';
            w.header(e.tag, unknown ? "UN" : "SQ", kUndefinedLength);
            // A UN sequence's own header stays in the file's syntax, while its items, delimiters
            // included, are written in implicit VR little endian.
            Writer items = unknown ? w.in(kImplicitLittle) : w;
            items.delimiter(kItem, kUndefinedLength);
            writeLevel(items, kept, k);
            items.delimiter(kItemEnd, 0);
            items.delimiter(kSequenceEnd, 0);
        } else {
            w.header(e.tag, e.vr, uint32_t(e.value.size()));
            w.bytes(e.value);
        }
    }
}

void writeMetaHeader(std::string& out, E_TransferSyntax syntax)
{
    std::string uid = syntaxFacts(syntax).uid;
    if (uid.empty()) return;  // a syntax only guessed: the data set alone
    if (uid.size() % 2) uid += '\0';
    std::string elements;
    Writer meta(elements, ElementSyntax{true, false});
    meta.header(0x00020001, "OB", 2);
    meta.bytes(std::string("\0\1", 2));
    meta.header(0x00020010, "UI", uint32_t(uid.size()));
    meta.bytes(uid);
    out.append(128, '\0');
    out += "DICM";
    // The group length comes first but equals the size of the elements, so those were built apart.
    Writer group(out, ElementSyntax{true, false});
    group.header(0x00020000, "UL", 4);
    group.word32(uint32_t(elements.size()));
    out += elements;
}
}  // namespace

E_TransferSyntax canonicalSyntax(const WalkedFile& file)
{
    return file.deflated ? EXS_LittleEndianExplicit : file.syntax;
}

std::string canonicalHead(const WalkedFile& file)
{
    const E_TransferSyntax syntax = canonicalSyntax(file);
    std::string out;
    size_t values = 0;
    for (const KeptElement& e : file.kept) values += e.value.size() + 24;
    // The reserve allows each value plus 24 bytes for its header, and 256 bytes for the meta
    // header.
    out.reserve(256 + values);
    writeMetaHeader(out, syntax);
    Writer w(out, elementSyntaxOf(syntax));
    writeLevel(w, file.kept, -1);
    return out;
}

PixelDataBytes canonicalPixelData(const WalkedFile& file, const FrameZero& frame)
{
    PixelDataBytes out;
    const ElementSyntax s = elementSyntaxOf(canonicalSyntax(file));
    Writer head(out.head, s), tail(out.tail, s);
    const PixelDataStart& pixels = file.pixels;
    if (!frame.encapsulated) {
        // The declared length counts the pad byte: a 5-byte frame is declared as 6, and the tail
        // holds the zero byte.
        head.header(kPixelDataTag, pixels.vr, uint32_t(frame.bytes.size() + frame.bytes.size() % 2));
        if (frame.bytes.size() % 2) tail.bytes(std::string(1, '\0'));
        return out;
    }
    head.header(kPixelDataTag, hasLongLength(pixels.vr[0], pixels.vr[1]) ? pixels.vr : "OB", kUndefinedLength);
    // An empty offset table item comes first, then the header of one fragment holding the whole
    // frame; the frame's bytes belong between head and tail.
    head.delimiter(kItem, 0);
    head.delimiter(kItem, uint32_t(frame.bytes.size()));
    tail.delimiter(kSequenceEnd, 0);
    return out;
}

CanonicalParse::CanonicalParse(E_TransferSyntax syntax)
    : file_(std::make_unique<DcmFileFormat>()),
      stream_(std::make_unique<DcmInputBufferStream>()),
      syntax_(syntax),
      bare_(syntaxFacts(syntax).uid.empty())
{
    // With no UID there is no meta header, so the data set alone is read in the given syntax. The
    // transfer is started once here for all feeds.
    if (bare_) file_->getDataset()->transferInit();
    else file_->transferInit();
}

CanonicalParse::~CanonicalParse() = default;

bool CanonicalParse::feed(const std::string& bytes, bool last)
{
    if (failed_) return false;
    // DCMTK reads what has arrived and asks for more; it copies each value
    // once, into its own memory.
    try {
        if (!bytes.empty()) stream_->setBuffer(bytes.data(), offile_off_t(bytes.size()));
        if (last) stream_->setEos();
        const OFCondition status = bare_ ? file_->getDataset()->read(*stream_, syntax_, EGL_noChange, kLoadEveryValue)
                                         : file_->read(*stream_, EXS_Unknown, EGL_noChange, kLoadEveryValue);
        stream_->releaseBuffer();
        // EC_StreamNotifyClient means DCMTK wants more bytes; it counts as failure only on the
        // last piece. After any failure, every later feed returns false at once.
        failed_ = last ? status.bad() : status.bad() && status != EC_StreamNotifyClient;
        // The transfer is ended only after a successful last piece.
        if (last && !failed_) {
            if (bare_) file_->getDataset()->transferEnd();
            else file_->transferEnd();
        }
    } catch (...) {
        failed_ = true;
    }
    return !failed_;
}

void CanonicalParse::oneFrame()
{
    DcmDataset& ds = dataSet();
    // Number of Frames is set to "1" only where it already exists; it is never added.
    if (ds.tagExists(DCM_NumberOfFrames)) ds.putAndInsertString(DCM_NumberOfFrames, "1");
}

DcmDataset& CanonicalParse::dataSet()
{
    return *file_->getDataset();
}
