/*
 * Builds the catalogue of malformed-but-readable DICOM slices, each a FormFault holding a
 * description, a writer of the faulty file, a writer of its clean counterpart, the expected
 * position and spacing, the phantom and a check on the written bytes. Most writers save slice
 * kFaultSlice of formFaultPhantom through DCMTK (savedSlice), then some edit the saved bytes with
 * replaceBytes or a dedicated editor. The same byte builders (element, privateBlock, modality)
 * serve both to make an edit and to prove afterwards that the edit is really in the file, so a
 * DCMTK change in layout makes the check fail rather than silently yielding a clean file.
 */
#include "dicom_form_faults.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_reframe.h"
#include "dicom_structure_files.h"
#include "file_bytes.h"

namespace fs = std::filesystem;

namespace dicomfx {
namespace {
using Change = std::function<void(DcmDataset&)>;
using Values = std::vector<std::pair<DcmTagKey, std::string>>;

// Position of slice 1 of formFaultPhantom: origin (-122.75, -125.0, 2.8) plus one step of (0, 0,
// -2.5).
const std::array<float, 3> kPosition = {-122.75f, -125.0f, 0.3f};
// Start of the uncompressed pixel data element up to its 4-byte length: the length lies at +8 and
// the value at +12.
const std::string kPixelDataOW("\xE0\x7F\x10\x00OW\0\0", 8);

void check(const OFCondition& c, const std::string& what)
{
    // DCMTK's condition text is appended so a failed save says why.
    if (c.bad()) throw std::runtime_error(what + ": " + c.text());
}

// An element in little endian: implicit VR, or explicit with the length field
// its VR has.
std::string element(bool explicitVr, uint16_t group, uint16_t elem, const std::string& vr, const std::string& value)
{
    const std::string tag = le16Bytes(group) + le16Bytes(elem);
    const auto length = uint32_t(value.size());
    // Implicit VR has no VR field and always a 4-byte length.
    if (!explicitVr) return tag + le32Bytes(length) + value;
    // These VRs take 2 reserved zero bytes and a 4-byte length; all others a 2-byte length. For
    // example CS with "CT" gives 4 tag bytes, "CS", a length of 2 and "CT": 10 bytes.
    const bool longLength = vr == "OB" || vr == "OW" || vr == "UN" || vr == "SQ" || vr == "UT";
    return tag + vr + (longLength ? std::string(2, '\0') + le32Bytes(length) : le16Bytes(uint16_t(length))) + value;
}

std::string element(bool explicitVr, const DcmTagKey& tag, const std::string& vr, const std::string& value)
{
    return element(explicitVr, tag.getGroup(), tag.getElement(), vr, value);
}

// A string value as DCMTK stores it: padded to an even length with a blank.
std::string padded(std::string value)
{
    // For example "0.5\\0.5" (7 characters) becomes 8 with a trailing blank, the form a check must
    // search for.
    if (value.size() % 2) value += ' ';
    return value;
}

// Slice kFaultSlice of the phantom, changed, saved with explicit lengths.
void savedSlice(const std::string& path, const Phantom& p, E_TransferSyntax xfer, const Change& change = {},
                E_GrpLenEncoding groupLengths = EGL_recalcGL)
{
    // The change runs before saving so the faulty and clean copies differ only in what the caller
    // edits afterwards; explicit lengths keep sequences without delimiters, and group lengths are
    // recalculated unless EGL_withGL is asked for.
    auto file = phantomSlice(p, kFaultSlice);
    if (change) change(*file->getDataset());
    check(file->saveFile(path.c_str(), xfer, EET_ExplicitLength, groupLengths), "cannot save " + path);
}

// The file's bytes with the first `from` replaced by `to`.
void replaceBytes(const std::string& path, const std::string& from, const std::string& to)
{
    std::string b = readFile(path);
    const size_t at = b.find(from);
    // Throwing keeps a fault from being written unchanged when DCMTK lays the element out
    // otherwise.
    if (at == std::string::npos) throw std::runtime_error("bytes to replace not in " + path);
    writeFile(path, b.replace(at, from.size(), to));
}

bool holds(const std::string& path, const std::string& bytes)
{
    return readFile(path).find(bytes) != std::string::npos;
}

// The pixel data (uncompressed, explicit VR) ends `tail` bytes before the end.
bool pixelDataEndsBefore(const std::string& b, uint64_t tail)
{
    // The last match is taken since the pixel data ends the file.
    const size_t at = b.rfind(kPixelDataOW);
    // For the 64 x 64 phantom of 16 bits the value is 8192 bytes, so 8 trailing zeros need the
    // file to end at at + 12 + 8192 + 8.
    return at != std::string::npos && at + 12 + le32(b, at + 8) + tail == b.size();
}

// Each number of a multi-valued decimal string in at most 16 characters, as
// near to it as they allow.
std::string inSixteen(const std::string& values)
{
    std::string out;
    size_t begin = 0;
    for (;;) {
        const size_t end = values.find('\\', begin);
        // std::stod throws on an empty value between backslashes.
        const double v = std::stod(values.substr(begin, end - begin));
        char text[32];
        // Precision drops from 16 digits until the text fits; %g drops trailing zeros, so
        // 0.30000000000000004 yields "0.3" at 16 digits and "1.00000000000000000000" yields "1".
        for (int digits = 16; digits > 0; --digits)
            if (std::snprintf(text, sizeof text, "%.*g", digits, v) <= 16) break;
        out += text;
        if (end == std::string::npos) return out;
        out += '\\';
        begin = end + 1;
    }
}

// A value that may not stand in a decimal string of 16 characters; the clean
// copy holds the same numbers in 16 characters.
FormFault longValues(const std::string& what, const Phantom& p, float spacing, const Values& values,
                     E_TransferSyntax xfer)
{
    // Only explicit little endian is labelled explicit; any other syntax is named implicit.
    const bool explicitVr = xfer == EXS_LittleEndianExplicit;
    return {what + (explicitVr ? ", explicit VR little endian" : ", implicit VR little endian"),
            [p, values, xfer](const std::string& path) {
                savedSlice(path, p, xfer, [&values](DcmDataset& ds) {
                    // The strings go in as given, longer than 16 characters, DCMTK not shortening
                    // them.
                    for (const auto& v : values) check(ds.putAndInsertString(v.first, v.second.c_str()), "long value");
                });
            },
            [p, values, xfer](const std::string& path) {
                savedSlice(path, p, xfer, [&values](DcmDataset& ds) {
                    for (const auto& v : values)
                        check(ds.putAndInsertString(v.first, inSixteen(v.second).c_str()), "value in 16 characters");
                });
            },
            kPosition,
            spacing,
            p,
            [values, explicitVr](const std::string& path) {
                // The check needs each value's exact element, encoded in the same VR mode and
                // padded as DCMTK writes it, so a rewritten value fails it.
                const std::string b = readFile(path);
                for (const auto& v : values)
                    if (b.find(element(explicitVr, v.first, "DS", padded(v.second))) == std::string::npos) return false;
                return true;
            }};
}

FormFault trailingZeros(const std::string& name, uint64_t zeros, bool hole)
{
    const Phantom p = formFaultPhantom();
    return {name,
            [p, zeros, hole](const std::string& path) { writeTrailingZeros(path, p, zeros, hole); },
            [p](const std::string& path) { savedSlice(path, p, EXS_LittleEndianExplicit); },
            kPosition,
            0.5f,
            p,
            [zeros, hole](const std::string& path) {
                const std::string b = readFile(path);
                struct stat st {};
                // The pixel data must end exactly `zeros` bytes before the end of the file.
                if (stat(path.c_str(), &st) != 0 || !pixelDataEndsBefore(b, zeros)) return false;
                // Everything after the pixel data must be zero bytes.
                if (b.find_first_not_of('\0', b.size() - zeros) != std::string::npos) return false;
                // A hole takes fewer blocks on disk than the zeros would.
                return !hole || uint64_t(st.st_blocks) * 512 < uint64_t(st.st_size) - zeros / 2;
            }};
}

// The clean slice as explicit VR little endian, then its bytes changed.
FormFault edited(const std::string& name, const std::function<void(const std::string& path)>& edit,
                 const std::function<bool(const std::string& path)>& inBytes, const Change& change = {},
                 E_GrpLenEncoding groupLengths = EGL_recalcGL)
{
    // Faulty and clean copies share the change and group-length mode, so they differ by the edit
    // alone.
    const Phantom p = formFaultPhantom();
    return {name,
            [p, edit, change, groupLengths](const std::string& path) {
                savedSlice(path, p, EXS_LittleEndianExplicit, change, groupLengths);
                edit(path);
            },
            [p, change, groupLengths](const std::string& path) {
                savedSlice(path, p, EXS_LittleEndianExplicit, change, groupLengths);
            },
            kPosition,
            0.5f,
            p,
            inBytes};
}

// The creator at (0009,0010) reserves block 10 of group 0009, where (0009,1001) lies.
const DcmTagKey kCreator(0x0009, 0x0010), kPrivate(0x0009, 0x1001);
const std::string kCreatorName = "VOLMESH TEST", kPrivateValue = "written late";

void putPrivate(DcmDataset& ds)
{
    // The VR is given with the tag because private tags have no dictionary entry to supply it.
    check(ds.putAndInsertString(DcmTag(kCreator, EVR_LO), kCreatorName.c_str()), "private creator");
    check(ds.putAndInsertString(DcmTag(kPrivate, EVR_LO), kPrivateValue.c_str()), "private element");
}

std::string privateBlock()
{
    // Both values are 12 characters, even, so no padding is needed for these bytes to match the
    // saved ones.
    return element(true, kCreator, "LO", kCreatorName) + element(true, kPrivate, "LO", kPrivateValue);
}

// The private creator and its element moved from their place to just before
// the pixel data, after the pixel module and the rescale.
void movePrivateBlock(const std::string& path)
{
    std::string b = readFile(path);
    const std::string block = privateBlock();
    const size_t at = b.find(block);
    if (at == std::string::npos) throw std::runtime_error("no private block");
    // Erasing before finding the pixel data keeps its offset valid for the insert.
    b.erase(at, block.size());
    writeFile(path, b.insert(pixelDataAt(b), block));
}

bool privateBlockLate(const std::string& path)
{
    const std::string b = readFile(path), block = privateBlock();
    // The slope is expected as DCMTK writes 1.0: "1" padded to 2 characters.
    const size_t at = b.find(block), slope = b.find(element(true, DCM_RescaleSlope, "DS", "1 "));
    // Late means after the rescale slope and ending right where the last uncompressed pixel data
    // element starts.
    return at != std::string::npos && slope != std::string::npos && at > slope &&
           at + block.size() == b.rfind(kPixelDataOW);
}

std::string modality(const std::string& value) { return element(true, DCM_Modality, "CS", value); }

// Search prefixes for the group length elements of groups 0020 and 0028, each followed by its
// 4-byte value.
const std::string kGroupLength20("\x20\x00\x00\x00UL\x04\x00", 8), kGroupLength28("\x28\x00\x00\x00UL\x04\x00", 8);
constexpr uint32_t kGroupLengthShortBy = 18;

// The group length of group 0020 as stored, and as its elements measure.
std::pair<uint32_t, uint32_t> group20Lengths(const std::string& b)
{
    // The measured length spans from the end of group 0020's length element (at + 12) to the group
    // length of 0028, so group 0028 must come next.
    const size_t at = b.find(kGroupLength20), next = b.find(kGroupLength28);
    if (at == std::string::npos || next == std::string::npos || next < at) throw std::runtime_error("no group lengths");
    return {le32(b, at + 8), uint32_t(next - at - 12)};
}

void shortenGroup20Length(const std::string& path)
{
    std::string b = readFile(path);
    const uint32_t stored = group20Lengths(b).first;
    // Only the 4-byte value is overwritten; the elements of group 0020 keep their length.
    putLe32(b, b.find(kGroupLength20) + 8, stored - kGroupLengthShortBy);
    writeFile(path, b);
}

const std::string kMetaGroupLength("\x02\x00\x00\x00UL\x04\x00", 8);

void dropMetaGroupLength(const std::string& path)
{
    std::string b = readFile(path);
    // After the 128-byte preamble and "DICM" the meta header's first element, its group length, is
    // expected at offset 132.
    if (b.compare(132, kMetaGroupLength.size(), kMetaGroupLength) != 0)
        throw std::runtime_error("no meta group length");
    // The element is 12 bytes: 8 of header and 4 of value.
    writeFile(path, b.erase(132, 12));
}

bool metaWithoutGroupLength(const std::string& path)
{
    const std::string b = readFile(path);
    // The next meta element must now start at 132 and no meta group length may be left anywhere.
    return b.compare(128, 4, "DICM") == 0 && b.compare(132, 4, std::string("\x02\x00\x01\x00", 4)) == 0 &&
           b.find(kMetaGroupLength) == std::string::npos;
}

// The data set as old writers saved it: no preamble, no meta header.
void writeDatasetOnly(const std::string& path, const Phantom& p)
{
    const auto file = phantomSlice(p, kFaultSlice);
    // Saving the data set alone writes neither preamble nor meta header.
    check(file->getDataset()->saveFile(path.c_str(), EXS_LittleEndianImplicit, EET_ExplicitLength),
          "cannot save " + path);
}

bool datasetOnly(const std::string& path)
{
    const std::string b = readFile(path);
    // The file must start with the data set's first element and carry no "DICM" at 128.
    return b.compare(0, 2, std::string("\x08\x00", 2)) == 0 && b.compare(128, 4, "DICM") != 0;
}

const std::string kPatientName = "Phantom^Sphere";

// 12 bits of noise, the same for a voxel every time.
uint16_t noise(int x, int y, int z)
{
    // Fixed multipliers and mixing steps make the value a deterministic function of (x, y, z); the
    // mask keeps 0 to 4095.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return uint16_t(h & 0xFFF);
}

// The items of the encapsulated pixel data that ends the file, read from its
// bytes (DCMTK's item list takes time in the square of their count).
std::vector<std::string> pixelItems(const std::string& b)
{
    const std::string item("\xFE\xFF\x00\xE0", 4), end("\xFE\xFF\xDD\xE0", 4);
    // Pixel data of OB with undefined length, the encapsulated form.
    size_t at = b.rfind(std::string("\xE0\x7F\x10\x00OB\0\0\xFF\xFF\xFF\xFF", 12));
    if (at == std::string::npos) return {};
    std::vector<std::string> items;
    // Each item is an 8-byte header and its value; the loop steps past the item it has just pushed
    // and stops at the first non-item.
    for (at += 12; at + 8 <= b.size() && b.compare(at, 4, item) == 0; at += 8 + items.back().size())
        items.push_back(b.substr(at + 8, le32(b, at + 4)));
    // Items count only if the sequence delimiter is the file's last 8 bytes; otherwise the result
    // is empty.
    return b.compare(at, 4, end) == 0 && at + 8 == b.size() ? items : std::vector<std::string>();
}

// After the offset table, the stream of the one-fragment copy in fragments of
// 2 bytes.
bool tinyFragments(const std::string& path)
{
    const std::vector<std::string> faulty = pixelItems(readFile(path));
    std::string stream;
    // Item 0 is the offset table; every later item must be exactly 2 bytes.
    for (size_t k = 1; k < faulty.size(); ++k) {
        if (faulty[k].size() != 2) return false;
        stream += faulty[k];
    }
    TempDir dir;
    // Fragment size 0 writes the same frame in one fragment, the reference stream.
    writeJpegInFragments(dir / "one.dcm", withSize(formFaultPhantom(), kTinyFragmentSide, kTinyFragmentSide), 0);
    const std::vector<std::string> one = pixelItems(readFile(dir / "one.dcm"));
    // The reference must hold the offset table and one fragment, and the 2-byte pieces must join
    // back into that fragment.
    return faulty.size() > kLeastTinyFragments && one.size() == 2 && stream == one[1];
}
}  // namespace

Phantom formFaultPhantom()
{
    Phantom p;
    p.rows = p.cols = 64;
    p.slices = 3;
    p.origin[0] = -122.75;
    p.origin[1] = -125.0;
    // With the default step of -2.5, slice 1 lies at 2.8 - 2.5 = 0.3.
    p.origin[2] = 2.8;  // slice 1 at 0.3
    return p;
}

void writeTrailingZeros(const std::string& path, const Phantom& p, uint64_t zeros, bool hole)
{
    savedSlice(path, p, EXS_LittleEndianExplicit);
    if (hole) {
        // Growing the file adds zero bytes without writing them, so where the file system supports
        // sparse files they take no blocks.
        fs::resize_file(path, fs::file_size(path) + zeros);
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << std::string(zeros, '\0');
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void writeJpegInFragments(const std::string& path, const Phantom& p, size_t size)
{
    auto file = phantomSlice(p, kFaultSlice);
    DcmDataset* ds = file->getDataset();
    // The sum of sample and noise wraps within the stored bits: with 12 bits the mask is 0xFFF.
    const int mask = (1 << p.bitsStored) - 1;
    std::vector<uint16_t> samples;
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x)
            samples.push_back(uint16_t((storedValue(p, x, y, kFaultSlice) + noise(x, y, kFaultSlice)) & mask));
    putPixelData(*ds, samples, p.bitsAllocated);
    const E_TransferSyntax xfer = encodeSlice(*ds, Codec::JpegLossless);
    // The single frame is DCMTK's first fragment, passed through evenLength.
    const std::string stream = evenLength(pixelSequenceOf(*ds).fragments.at(0));
    // A size of 0 keeps the stream whole; any other size splits it into fragments of that many
    // bytes.
    putFrames(*ds, xfer, {size ? fragmentsOfSize(stream, size) : Fragments{stream}}, true);
    check(file->saveFile(path.c_str(), xfer), "cannot save " + path);
}

std::vector<FormFault> formFaults()
{
    // micro and fine set Phantom::spacing to the first number of their PixelSpacing strings.
    const Phantom p = formFaultPhantom();
    Phantom micro = p, fine = p;
    micro.spacing = 4.564125969876768E-4;
    fine.spacing = 0.703125;
    const Values position = {
        {DCM_ImagePositionPatient, "-122.74999999999999\\-125.00000000000001\\0.30000000000000004"}};
    const Values microSpacing = {{DCM_PixelSpacing, "4.564125969876768E-4\\4.550625711035267E-4"}};
    const Values fineSpacing = {{DCM_PixelSpacing, "0.703125000000001\\0.703125000000001"}};
    const Values rescale = {{DCM_RescaleSlope, "1.00000000000000000000"},
                            {DCM_RescaleIntercept, "-1024.0000000000000000000"}};
    const Phantom large = withSize(p, kTinyFragmentSide, kTinyFragmentSide);

    std::vector<FormFault> rows = {
        trailingZeros("2.4 MB of zero bytes after the pixel data", kTrailingZeros, false),
        trailingZeros("8 zero bytes after the pixel data", 8, false),
        trailingZeros("2.4 MB of zero bytes after the pixel data, a hole", kTrailingZeros, true),
    };
    // Each long-value fault is written in both VR modes: 8 rows in all.
    for (const E_TransferSyntax xfer : {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit}) {
        rows.push_back(longValues("ImagePositionPatient of 19-character values", p, 0.5f, position, xfer));
        rows.push_back(
            longValues("PixelSpacing of 20-character values", micro, float(4.564125969876768E-4), microSpacing, xfer));
        rows.push_back(longValues("PixelSpacing of 17-character values", fine, 0.703125f, fineSpacing, xfer));
        rows.push_back(longValues("RescaleSlope and RescaleIntercept of 22 and 25 characters", p, 0.5f, rescale, xfer));
    }
    rows.push_back(edited("private element and its creator after the pixel module", movePrivateBlock, privateBlockLate,
                          putPrivate));
    rows.push_back(edited(
        "Modality written twice, CT then MR",
        [](const std::string& path) { replaceBytes(path, modality("CT"), modality("CT") + modality("MR")); },
        [](const std::string& path) { return holds(path, modality("CT") + modality("MR")); }));
    // Built directly rather than with edited since it uses the larger phantom and its own writers.
    rows.push_back({"512 x 512 JPEG lossless frame in 2-byte fragments",
                    [large](const std::string& path) { writeJpegInFragments(path, large, 2); },
                    [large](const std::string& path) { writeJpegInFragments(path, large, 0); }, kPosition, 0.5f, large,
                    tinyFragments, false});
    rows.push_back(edited(
        "PixelSpacing of odd length (7), unpadded",
        [](const std::string& path) {
            // DCMTK pads the 7 characters to 8; the edit removes the blank, and the length field
            // becomes 7.
            replaceBytes(path, element(true, DCM_PixelSpacing, "DS", "0.5\\0.5 "),
                         element(true, DCM_PixelSpacing, "DS", "0.5\\0.5"));
        },
        [](const std::string& path) { return holds(path, element(true, DCM_PixelSpacing, "DS", "0.5\\0.5")); }));
    rows.push_back(edited(
        "group length of group 0020 short by 18", shortenGroup20Length,
        [](const std::string& path) {
            const auto lengths = group20Lengths(readFile(path));
            return lengths.first + kGroupLengthShortBy == lengths.second;
        },
        {}, EGL_withGL));
    rows.push_back(edited("meta header without its group length", dropMetaGroupLength, metaWithoutGroupLength));
    rows.push_back({"data set alone, implicit VR little endian, no preamble or meta header",
                    [p](const std::string& path) { writeDatasetOnly(path, p); },
                    [p](const std::string& path) { savedSlice(path, p, EXS_LittleEndianImplicit); }, kPosition, 0.5f, p,
                    datasetOnly});
    rows.push_back(edited(
        "PatientName of VR UN in explicit VR",
        [](const std::string& path) {
            // Only the VR changes; UN takes the long length form, so the element grows by 4 bytes.
            replaceBytes(path, element(true, DCM_PatientName, "PN", kPatientName),
                         element(true, DCM_PatientName, "UN", kPatientName));
        },
        [](const std::string& path) { return holds(path, element(true, DCM_PatientName, "UN", kPatientName)); }));
    return rows;
}

}  // namespace dicomfx
