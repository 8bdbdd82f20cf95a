/*
 * Builds one byte string holding a minimal DICOM stream, which DCMTK then parses from memory. The
 * string holds an optional meta header, the walk's kept elements level by level, and optionally
 * one frame's pixel data. Writer encodes each header in the canonical syntax's VR form and byte
 * order. writeLevel recurses through the kept elements by parent index. parseCanonicalDataSet
 * reads the string back as a whole file, or as a bare data set when the syntax has no UID.
 */
#include "canonical_data_set.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>

#include "dicom_walk.h"
#include "frame_zero.h"

namespace {
// Number of Frames, (0028,0008). It is rewritten as "1" at the top level whenever a frame is
// written.
constexpr uint32_t kNumberOfFramesTag = 0x00280008;
// Passed to DCMTK as the value-length limit, so no value is left unloaded.
constexpr Uint32 kLoadEveryValue = 0xFFFFFFFFu;

class Writer {
public:
    Writer(std::string& out, const ElementSyntax& s) : out_(out), s_(s) {}

    // Bytes go out in the syntax's order: 0x1234 becomes 34 12 in little endian and 12 34 in big
    // endian.
    void word16(uint16_t v)
    {
        const char b[2] = {char(s_.bigEndian ? v >> 8 : v), char(s_.bigEndian ? v : v >> 8)};
        out_.append(b, 2);
    }
    void word32(uint32_t v)
    {
        word16(uint16_t(s_.bigEndian ? v >> 16 : v));
        word16(uint16_t(s_.bigEndian ? v : v >> 16));
    }
    void tag(uint32_t t)
    {
        // The group word comes first, then the element word, so (0028,0008) in little endian is 28
        // 00 08 00.
        word16(uint16_t(t >> 16));
        word16(uint16_t(t));
    }
    // An element header; a VR of 2-byte lengths cannot hold a longer value,
    // which is then written as OB.
    void header(uint32_t t, const char* vr, uint32_t length)
    {
        tag(t);
        if (!s_.explicitVr) return word32(length);
        const bool longLength = hasLongLength(vr[0], vr[1]);
        // For example, a 70000-byte value under a 2-byte-length VR such as LO is written as OB.
        if (!longLength && length > 0xFFFF) vr = "OB";
        out_.append(vr, 2);
        if (!hasLongLength(vr[0], vr[1])) return word16(uint16_t(length));
        // Long-length VRs carry two reserved zero bytes before a 32-bit length, giving a 12-byte
        // header against 8 bytes for the others.
        word16(0);
        word32(length);
    }
    void delimiter(uint16_t element, uint32_t length)
    {
        tag(uint32_t(kItemGroup) << 16 | element);
        word32(length);
    }
    void bytes(const std::string& b) { out_ += b; }

private:
    std::string& out_;
    ElementSyntax s_;
};

// The kept elements standing in `parent`, in ascending tag order, each sequence
// followed by its first item.
void writeLevel(Writer& w, const KeptElements& kept, int parent, const FrameZero* frame)
{
    std::vector<int> level;
    for (int k = 0; k < int(kept.size()); ++k)
        if (kept[size_t(k)].parent == parent) level.push_back(k);
    std::stable_sort(level.begin(), level.end(), [&](int a, int b) { return kept[size_t(a)].tag < kept[size_t(b)].tag; });
    for (const int k : level) {
        const KeptElement& e = kept[size_t(k)];
        if (e.sequence) {
            // Undefined lengths let the item be written without measuring it first. The item, then
            // the sequence, are closed by zero-length delimiters.
            w.header(e.tag, "SQ", kUndefinedLength);
            w.delimiter(kItem, kUndefinedLength);
            writeLevel(w, kept, k, frame);
            w.delimiter(kItemEnd, 0);
            w.delimiter(kSequenceEnd, 0);
        } else if (frame && parent < 0 && e.tag == kNumberOfFramesTag) {
            w.header(e.tag, e.vr, 2);
            w.bytes("1 ");
        } else {
            w.header(e.tag, e.vr, uint32_t(e.value.size()));
            w.bytes(e.value);
        }
    }
}

void writePixelData(Writer& w, const PixelDataStart& pixels, const FrameZero& frame)
{
    if (!frame.encapsulated) {
        // An odd frame gets a zero pad byte: a 3-byte frame is declared with length 4.
        w.header(kPixelDataTag, pixels.vr, uint32_t(frame.bytes.size() + frame.bytes.size() % 2));
        w.bytes(frame.bytes);
        if (frame.bytes.size() % 2) w.bytes(std::string(1, '\0'));
        return;
    }
    // Encapsulated pixel data takes undefined length, which only a long-length VR can carry, so
    // any other VR becomes OB.
    w.header(kPixelDataTag, hasLongLength(pixels.vr[0], pixels.vr[1]) ? pixels.vr : "OB", kUndefinedLength);
    // An empty offset table item comes first, then the whole frame as one fragment, then the
    // sequence delimiter.
    w.delimiter(kItem, 0);
    w.delimiter(kItem, uint32_t(frame.bytes.size()));
    w.bytes(frame.bytes);
    w.delimiter(kSequenceEnd, 0);
}

void writeMetaHeader(std::string& out, E_TransferSyntax syntax)
{
    std::string uid = DcmXfer(syntax).getXferID();
    if (uid.empty()) return;  // a syntax only guessed: the data set alone
    // The UID is padded to even length with a NUL.
    if (uid.size() % 2) uid += '\0';
    std::string elements;
    // The meta elements are built apart first, because the group length written ahead of them is
    // their total size.
    Writer meta(elements, ElementSyntax{true, false});
    meta.header(0x00020001, "OB", 2);
    meta.bytes(std::string("\0\1", 2));
    meta.header(0x00020010, "UI", uint32_t(uid.size()));
    meta.bytes(uid);
    out.append(128, '\0');
    out += "DICM";
    Writer group(out, ElementSyntax{true, false});
    group.header(0x00020000, "UL", 4);
    group.word32(uint32_t(elements.size()));
    out += elements;
}
}  // namespace

E_TransferSyntax canonicalSyntax(const WalkedFile& file)
{
    // The output is never compressed, so a deflated file is rewritten as explicit VR little
    // endian.
    return file.deflated ? EXS_LittleEndianExplicit : file.syntax;
}

std::string writeCanonicalDataSet(const WalkedFile& file, const FrameZero* frame)
{
    const E_TransferSyntax syntax = canonicalSyntax(file);
    std::string out;
    size_t values = 0;
    for (const KeptElement& e : file.kept) values += e.value.size() + 24;
    out.reserve(256 + values + (frame ? frame->bytes.size() + 32 : 0));
    writeMetaHeader(out, syntax);
    Writer w(out, elementSyntaxOf(syntax));
    writeLevel(w, file.kept, -1, frame);
    if (frame) writePixelData(w, file.pixels, *frame);
    return out;
}

bool parseCanonicalDataSet(const std::string& bytes, E_TransferSyntax syntax, DcmFileFormat& out)
{
    try {
        DcmInputBufferStream stream;
        stream.setBuffer(bytes.data(), offile_off_t(bytes.size()));
        stream.setEos();
        OFCondition status;
        // No UID means no meta header was written, so the bytes are read as a bare data set in the
        // given syntax. Otherwise DCMTK reads the meta header and takes the syntax from it.
        if (DcmXfer(syntax).getXferID()[0] == '\0') {
            DcmDataset& ds = *out.getDataset();
            ds.transferInit();
            status = ds.read(stream, syntax, EGL_noChange, kLoadEveryValue);
            ds.transferEnd();
        } else {
            out.transferInit();
            status = out.read(stream, EXS_Unknown, EGL_noChange, kLoadEveryValue);
            out.transferEnd();
        }
        stream.releaseBuffer();
        return status.good();
    } catch (...) {
        return false;
    }
}
