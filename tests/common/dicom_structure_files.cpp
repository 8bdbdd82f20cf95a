/*
 * Writes phantom slices with unusual structure: sequences nested many levels deep, deflated data
 * sets with long runs of zeros, values far longer than their content, header values at their
 * longest, and files that are all zeros. Most writers let DCMTK save a slice, read the bytes back
 * and splice in bytes built by hand, so the spliced bytes have to match what DCMTK writes. Large
 * values go through writeWithHole, and deflated data sets are assembled from raw deflate pieces.
 * dataSetStart, pixelDataAt and explicitElement find and build the pieces these splices need.
 */
#include "dicom_structure_files.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include "file_bytes.h"

namespace dicomfx {
namespace {
// The private creator for group 0009 in the private map nesting; it is 16 characters long, so it
// needs no padding.
const char kAnonymizer[] = "DCMTK_ANONYMIZER";

void saved(DcmFileFormat& file, const std::string& path, E_TransferSyntax xfer,
           E_EncodingType encoding = EET_ExplicitLength)
{
    const OFCondition c = file.saveFile(path.c_str(), xfer, encoding);
    if (c.bad()) throw std::runtime_error("cannot save " + path + ": " + c.text());
}

// One level of a nesting, as DCMTK writes it.
void nestLevel(DcmItem& parent, NestedSequence kind)
{
    const bool map = kind == NestedSequence::PrivateMap;
    if (map) parent.putAndInsertString(DcmTag(0x0009, 0x0010, EVR_LO), kAnonymizer);
    auto* sequence = new DcmSequenceOfItems(map ? DcmTag(0x0009, 0x1000, EVR_SQ) : DcmTag(DCM_ContentSequence));
    parent.insert(sequence);
    auto* item = new DcmItem;
    sequence->append(item);
    // Only Content Sequence items get content; the items of the private map stay empty.
    if (!map) {
        item->putAndInsertString(DCM_RelationshipType, "CONTAINS");
        item->putAndInsertString(DCM_ValueType, "TEXT");
        item->putAndInsertString(DCM_TextValue, "finding");
    }
}

// Elements, items and delimiters in a transfer syntax, as DCMTK writes them.
class Encoder {
public:
    explicit Encoder(E_TransferSyntax xfer)
        : explicitVr_(DcmXfer(xfer).isExplicitVR() != OFFalse), big_(DcmXfer(xfer).getByteOrder() == EBO_BigEndian)
    {
    }
    std::string u16(uint16_t v) const { return big_ ? std::string{char(v >> 8), char(v & 0xFF)} : le16Bytes(v); }
    // A big endian 32-bit value puts its high half first, each half itself big endian.
    std::string u32(uint32_t v) const { return big_ ? u16(uint16_t(v >> 16)) + u16(uint16_t(v & 0xFFFF)) : le32Bytes(v); }
    std::string tag(uint16_t group, uint16_t element) const { return u16(group) + u16(element); }
    // A header of a VR with a 2-byte length in explicit VR, or of SQ and UT.
    std::string header(uint16_t group, uint16_t element, const char* vr, uint32_t length) const
    {
        // Implicit VR has no VR field, only the tag and a 4-byte length, whatever vr says.
        if (!explicitVr_) return tag(group, element) + u32(length);
        // Only SQ and UT get the two reserved bytes and a 4-byte length here; for any other VR the
        // length is cut to 2 bytes.
        const bool longLength = std::string(vr) == "SQ" || std::string(vr) == "UT";
        return tag(group, element) + vr + (longLength ? std::string(2, '\0') + u32(length) : u16(uint16_t(length)));
    }
    std::string element(uint16_t group, uint16_t element, const char* vr, const std::string& value) const
    {
        return header(group, element, vr, uint32_t(value.size())) + value;
    }
    // Item and delimiter tags carry no VR in either form.
    std::string item(uint32_t length) const { return tag(0xFFFE, 0xE000) + u32(length); }
    std::string delimiter(uint16_t element) const { return tag(0xFFFE, element) + u32(0); }

private:
    bool explicitVr_;
    bool big_;
};

// The nesting's bytes, built in one pass: what opens each level (the parts
// before the next sequence, holding the lengths of all inside it), then what
// closes them.
std::string nestingBytes(const Encoder& e, const Nesting& n)
{
    const bool map = n.sequence == NestedSequence::PrivateMap;
    const std::string before = map ? e.element(0x0009, 0x0010, "LO", kAnonymizer) : "";
    const std::string inItem = map ? "" : e.element(0x0040, 0xA010, "CS", "CONTAINS") +
                                             e.element(0x0040, 0xA040, "CS", "TEXT") +
                                             e.element(0x0040, 0xA160, "UT", "finding ");
    const uint16_t group = map ? 0x0009 : 0x0040, element = map ? 0x1000 : 0xA730;
    const uint32_t undefined = 0xFFFFFFFFu;
    // Each level's length from the innermost out: creator, sequence, item.
    const uint32_t levelBytes = uint32_t(before.size() + e.header(group, element, "SQ", 0).size() + 8 + inItem.size());
    std::string out;
    for (int level = 0; level < n.levels; ++level) {
        // Level 0 is the outermost; e.g. with 3 levels of 44 bytes, the outer item holds 88 and
        // its sequence 96, while the innermost item holds 0 and its sequence 8.
        const uint32_t inside = uint32_t(n.levels - level - 1) * levelBytes;  // the levels within this item
        const uint32_t item = uint32_t(inItem.size()) + inside;
        // A defined sequence length counts exactly its one item header and item; undefined lengths
        // use 0xFFFFFFFF for both.
        out += before + e.header(group, element, "SQ", n.definedLengths ? 8 + item : undefined) +
               e.item(n.definedLengths ? item : undefined) + inItem;
    }
    if (!n.definedLengths)
        for (int level = 0; level < n.levels; ++level) out += e.delimiter(0xE00D) + e.delimiter(0xE0DD);
    return out;
}

// Bytes as a raw deflate stream of their own, ended with a full flush (no
// reference to what came before, byte aligned), or finished.
std::string deflatedPiece(const std::string& bytes, int flush)
{
    z_stream z{};
    // Negative window bits give a raw stream with no zlib header or checksum, the form in which a
    // deflated data set is stored.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound plus room for the flush marker, so a single deflate call takes all the input.
    std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    // Keeps only the bytes actually produced.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Raw deflate, as a deflated data set is stored; `zeros` zero bytes (a
// multiple of a MiB) follow `head`, and `tail` follows them. Pieces ended with
// a full flush join into one stream, so the zeros are deflated once, a MiB of
// them.
std::string deflated(const std::string& head, uint64_t zeros, const std::string& tail = "")
{
    const uint64_t chunk = 1 << 20;
    // The MiB of zeros is compressed once and repeated; a piece ended by a full flush has no back
    // references into earlier pieces, so copies can be concatenated.
    const std::string zeroPiece = deflatedPiece(std::string(chunk, '\0'), Z_FULL_FLUSH);
    std::string out = deflatedPiece(head, Z_FULL_FLUSH);
    out.reserve(out.size() + zeroPiece.size() * size_t(zeros / chunk) + 16);
    // Only whole MiB count: the loop adds zeros / chunk copies, e.g. three copies for 3 MiB.
    for (uint64_t k = 0; k < zeros / chunk; ++k) out += zeroPiece;
    // Only the tail is finished, which ends the joined stream with its final block.
    return out + deflatedPiece(tail, Z_FINISH);
}

// A decimal string of exactly `width` characters.
std::string fixedWidthNumber(double v, size_t width)
{
    // Tries the most decimals first and keeps the first text that fits; e.g. 2.5 in 16 characters
    // first fits at 14 decimals, as "2.50000000000000".
    for (int decimals = int(width); decimals >= 0; --decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        // Text shorter than the width is filled with '0' on the right, which leaves the value
        // unchanged once a decimal point is present.
        if (std::string(text).size() <= width) return std::string(text) + std::string(width - std::string(text).size(), '0');
    }
    // Reached only when even the text with no decimals is wider than width.
    throw std::runtime_error("number too wide");
}

std::string numbers(const std::vector<double>& values)
{
    std::string text;
    // Values are joined by backslashes, each 16 characters, the longest a DS value may be.
    for (double v : values) text += (text.empty() ? "" : "\\") + fixedWidthNumber(v, 16);
    return text;
}

std::string integer12(int v)
{
    char text[16];
    // A sign, then zeros up to 12 characters, the longest an IS value may be; e.g. 7 gives
    // +00000000007.
    std::snprintf(text, sizeof text, "%+012d", v);
    return text;
}
}  // namespace

void writeNestedSequences(const std::string& path, const Phantom& p, int z, const Nesting& n)
{
    // DCMTK writes one level; the same bytes, found in its file, become n.
    auto file = phantomSlice(p, z);
    nestLevel(*file->getDataset(), n.sequence);
    // Undefined lengths are requested from DCMTK as well, so its single level matches the
    // undefined form that nestingBytes builds.
    saved(*file, path, n.syntax, n.definedLengths ? EET_ExplicitLength : EET_UndefinedLength);
    const std::string b = readFile(path);
    const Encoder e(n.syntax);
    // The one level built here must equal DCMTK's bytes exactly, since it is found by search; any
    // difference in the Encoder throws below.
    const std::string one = nestingBytes(e, {n.syntax, n.definedLengths, 1, n.sequence});
    const size_t at = b.find(one);
    if (at == std::string::npos) throw std::runtime_error("the nesting is not where DCMTK wrote it");
    // The first match is replaced by n.levels levels, and the bytes around it stay as saved.
    writeFile(path, b.substr(0, at) + nestingBytes(e, n) + b.substr(at + one.size()));
}

void writeDeflatedSlice(const std::string& path, const Phantom& p, int z)
{
    saved(*phantomSlice(p, z), path, EXS_DeflatedLittleEndianExplicit);
}

void writeDeflateBomb(const std::string& path, const Phantom& p, int z)
{
    writeDeflatedZeros(path, p, z, kBombValueBytes);
}

void writeDeflatedZeros(const std::string& path, const Phantom& p, int z, uint64_t zeros, bool beforePixelData)
{
    // The slice is saved uncompressed and then rewritten as deflated by hand, so that the zeros
    // can be put into the data set.
    saveSlice(*phantomSlice(p, z), path, Codec::Raw);
    const std::string plain = readFile(path);
    const size_t start = dataSetStart(plain);
    // The meta header names the deflated syntax instead.
    const std::string explicitUid("1.2.840.10008.1.2.1\0", 20), deflatedUid = "1.2.840.10008.1.2.1.99";
    std::string meta = plain.substr(0, start);
    const size_t uid = meta.find(explicitUid);
    if (uid == std::string::npos) throw std::runtime_error("no transfer syntax in the meta header");
    meta.replace(uid, explicitUid.size(), deflatedUid);
    // In the explicit VR UI header, the 2-byte length sits just before the value.
    meta.replace(uid - 2, 2, le16Bytes(uint16_t(deflatedUid.size())));
    // The meta group length at offset 140 grows by the 2 added bytes.
    putLe32(meta, 140, le32(meta, 140) + uint32_t(deflatedUid.size() - explicitUid.size()));
    // A private creator and its OB value of the zeros, before the pixel data
    // or after it.
    const std::string dataSet = plain.substr(start);
    const size_t at = beforePixelData ? pixelDataAt(dataSet) : dataSet.size();
    // Group 0029 sorts before the pixel data and 7FE1 after it, so either place keeps the tags in
    // rising order.
    const uint16_t group = beforePixelData ? 0x0029 : 0x7FE1;
    const std::string head = dataSet.substr(0, at) + explicitElement(group, 0x0010, "LO", "VOLMESH ") +
                             le16Bytes(group) + le16Bytes(0x1010) + "OB" + std::string(2, '\0') +
                             le32Bytes(uint32_t(zeros));
    // The meta header stays plain, and the whole data set after it is deflated.
    writeFile(path, meta + deflated(head, zeros, dataSet.substr(at)));
}

void writeHugeImagePosition(const std::string& path, const Phantom& p, int z)
{
    writeLongImagePosition(path, p, z, kHugeValueBytes);
}

void writeLongImagePosition(const std::string& path, const Phantom& p, int z, uint32_t bytes)
{
    // The file is implicit VR, so the 4-byte length follows the tag directly at at + 4.
    saved(*phantomSlice(p, z), path, EXS_LittleEndianImplicit);
    const std::string b = readFile(path);
    const size_t at = b.find(le16Bytes(0x0020) + le16Bytes(0x0032));
    if (at == std::string::npos) throw std::runtime_error("no image position");
    // The old value is dropped; the new header declares bytes, and writeWithHole is given that
    // many bytes to place between the header and the rest.
    writeWithHole(path, b.substr(0, at + 4) + le32Bytes(bytes), bytes, b.substr(at + 8 + le32(b, at + 4)));
}

void writeLongestHeaderValues(const std::string& path, const Phantom& p, int z)
{
    auto file = phantomSlice(p, z);
    DcmDataset* ds = file->getDataset();
    std::vector<double> position;
    // The position of slice z is the origin plus z steps along each axis.
    for (int a = 0; a < 3; ++a) position.push_back(p.origin[a] + z * p.step[a]);
    ds->putAndInsertString(DCM_ImagePositionPatient, numbers(position).c_str());
    ds->putAndInsertString(DCM_ImageOrientationPatient,
                           numbers(std::vector<double>(p.orientation, p.orientation + 6)).c_str());
    ds->putAndInsertString(DCM_PixelSpacing, numbers({p.spacing, p.spacing}).c_str());
    ds->putAndInsertString(DCM_SliceThickness, fixedWidthNumber(2.5, 16).c_str());
    ds->putAndInsertString(DCM_SeriesNumber, integer12(p.seriesNumber).c_str());
    ds->putAndInsertString(DCM_InstanceNumber, integer12(p.firstInstance + z).c_str());
    ds->putAndInsertString(DCM_AcquisitionNumber, integer12(1).c_str());
    // Strings are filled to each VR's limit: 64 for LO and 16 for SH, and the last Image Type
    // value has 16 characters, the CS limit.
    ds->putAndInsertString(DCM_Manufacturer, std::string(64, 'M').c_str());
    ds->putAndInsertString(DCM_ManufacturerModelName, std::string(64, 'N').c_str());
    ds->putAndInsertString(DCM_StationName, std::string(16, 'S').c_str());
    ds->putAndInsertString(DCM_StudyDescription, std::string(64, 'D').c_str());
    ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL\\ABCDEFGHIJKLMNOP");
    saveSlice(*file, path, Codec::Raw);
}

void writeLargePrivateValue(const std::string& path, const Phantom& p, int z, uint32_t bytes)
{
    saveSlice(*phantomSlice(p, z), path, Codec::JpegLsLossless);
    const std::string b = readFile(path);
    // Searches from the end for the pixel data header with OB and an undefined length, which is
    // how an encapsulated one is written.
    const size_t pixels = b.rfind(std::string("\xE0\x7F\x10\x00OB\0\0\xFF\xFF\xFF\xFF", 12));
    if (pixels == std::string::npos) throw std::runtime_error("no pixel sequence");
    // Group 0029 sorts before 7FE0, so inserting the private elements here keeps the tags in
    // rising order.
    const std::string header = explicitElement(0x0029, 0x0010, "LO", "VOLMESH ") + le16Bytes(0x0029) + le16Bytes(0x1010) + "OB" +
                               std::string(2, '\0') + le32Bytes(bytes);
    writeWithHole(path, b.substr(0, pixels) + header, bytes, b.substr(pixels));
}

std::vector<std::string> writeLargePrivateValueSeries(const std::string& dir, const Phantom& p)
{
    // kLargePrivateSlices slices, each written with writeLargePrivateValue's default size.
    return writeSeriesWith(dir, p, kLargePrivateSlices,
                           [](const std::string& path, const Phantom& q, int z) { writeLargePrivateValue(path, q, z); });
}

void writeZeros(const std::string& path, uint64_t bytes, bool dicm)
{
    // bytes is the size of the whole file, preamble and DICM included, so it must be at least 132
    // when dicm is set.
    writeWithHole(path, dicm ? std::string(128, '\0') + "DICM" : std::string(), bytes - (dicm ? 132 : 0), "");
}

std::string explicitElement(uint16_t group, uint16_t element, const char* vr, const std::string& value)
{
    // Only for VRs with a 2-byte length; the value's size is cut to 16 bits.
    return le16Bytes(group) + le16Bytes(element) + vr + le16Bytes(uint16_t(value.size())) + value;
}

size_t dataSetStart(const std::string& b)
{
    if (b.compare(128, 4, "DICM") != 0 || b.compare(132, 4, std::string("\x02\x00\x00\x00", 4)) != 0)
        throw std::runtime_error("no meta group length");
    // The data set starts after the 128-byte preamble and DICM, the 12-byte group length element,
    // and then the group's length; e.g. a length of 200 gives 344.
    return 132 + 12 + le32(b, 140);
}

size_t pixelDataAt(const std::string& bytes)
{
    // The last occurrence of the tag's little endian bytes, found by searching from the end.
    const size_t at = bytes.rfind(std::string("\xE0\x7F\x10\x00", 4));
    if (at == std::string::npos) throw std::runtime_error("no pixel data");
    return at;
}

}  // namespace dicomfx
