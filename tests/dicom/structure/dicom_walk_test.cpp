// The walk over a file, the one parser of its bytes: what it keeps (the first
// of each element the read uses, wherever it stands, within its bound), what
// it passes by length (private and unknown content, values of undefined
// length at any depth, on a small stack), where it stops (at the pixel data),
// and how far it inflates a deflated data set.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include "byte_window.h"
#include "dicom_structure_files.h"
#include "dicom_test_util.h"
#include "dicom_walk.h"
#include "file_bytes.h"
#include "file_descriptor.h"
#include "stack_thread.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
Phantom small() { return withSize(Phantom(), 16, 16); }

// The bytes a walk reads, counted.
class CountedBytes : public ByteSource {
public:
    explicit CountedBytes(ByteSource& from) : from_(from) {}
    size_t read(char* to, size_t n) override
    {
        const size_t got = from_.read(to, n);
        read_ += got;
        return got;
    }
    uint64_t skip(uint64_t n) override { return from_.skip(n); }
    uint64_t zerosAhead() override { return from_.zerosAhead(); }
    uint64_t bytesRead() const { return read_; }

private:
    ByteSource& from_;
    uint64_t read_ = 0;
};

struct Walked {
    bool ok = false;
    std::string reason;
    WalkedFile file;
    uint64_t bytesRead = 0;
    // The value of a kept element of the data set ("absent" when not kept).
    std::string value(uint32_t tag) const
    {
        for (const KeptElement& e : file.kept)
            if (e.parent < 0 && e.tag == tag) return e.value;
        return "absent";
    }
};

Walked walked(const std::string& path)
{
    const FileDescriptor fd(path);
    FileBytes bytes(fd.get(), uint64_t(fileSize(path)));
    CountedBytes counted(bytes);
    DicomWalk walk(counted);
    Walked w;
    w.ok = walk.walk(w.file, w.reason);
    w.bytesRead = counted.bytesRead();
    return w;
}

// The walk on a thread of a 256 KiB stack: 10,000 levels of recursion would
// need megabytes.
Walked walkedOnSmallStack(const std::string& path)
{
    Walked result;
    runOnStack(size_t(256) << 10, [&] { result = walked(path); });
    return result;
}

// Slice 0 saved uncompressed (explicit VR little endian) after the change.
std::string savedSlice(const TempDir& dir, const std::string& name, const Mutation& change,
                       E_TransferSyntax xfer = EXS_LittleEndianExplicit)
{
    auto file = phantomSlice(small(), 0);
    if (change) change(*file->getDataset());
    if (file->saveFile((dir / name).c_str(), xfer).bad()) throw std::runtime_error("cannot save");
    return dir / name;
}

std::string longHeader(uint16_t group, uint16_t element, const char* vr, uint32_t length)
{
    return le16Bytes(group) + le16Bytes(element) + vr + std::string(2, '\0') + le32Bytes(length);
}
std::string item(uint32_t length) { return std::string("\xFE\xFF\x00\xE0", 4) + le32Bytes(length); }
const std::string kItemEndBytes = std::string("\xFE\xFF\x0D\xE0", 4) + std::string(4, '\0');
const std::string kSequenceEndBytes = std::string("\xFE\xFF\xDD\xE0", 4) + std::string(4, '\0');

// An explicit VR little endian slice with `bytes` put in front of its pixel data.
std::string withBeforePixels(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = savedSlice(dir, name, {});
    std::string b = readFile(path);
    b.insert(b.rfind(le16Bytes(0x7FE0) + le16Bytes(0x0010) + "OW"), bytes);
    writeFile(path, b);
    return path;
}
}  // namespace

TEST(DicomWalk, NestingOfAnyDepthIsPassedOnASmallStack)
{
    TempDir dir;
    for (const E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit})
        for (const bool defined : {false, true})
            for (const NestedSequence sequence : {NestedSequence::PrivateMap, NestedSequence::ContentTree}) {
                SCOPED_TRACE(std::string(DcmXfer(syntax).getXferName()) + (defined ? ", defined" : ", undefined") +
                             (sequence == NestedSequence::PrivateMap ? ", private" : ", content"));
                writeNestedSequences(dir / "f.dcm", small(), 0, {syntax, defined, kHostileNesting, sequence});
                const Walked w = walkedOnSmallStack(dir / "f.dcm");
                ASSERT_TRUE(w.ok) << w.reason;
                EXPECT_TRUE(w.file.pixels.found);
                EXPECT_EQ(w.file.syntax, syntax);
                EXPECT_NE(w.value(0x00280010), "absent");
            }
}

// Wherever an element stands, the first of each is kept, and only what the
// read uses: tags out of order or repeated, private elements and attributes
// inside sequences the read does not look into.
TEST(DicomWalk, TheFirstOfEachWantedElementIsKeptWhereverItStands)
{
    TempDir dir;
    const std::string path = withBeforePixels(
        dir, "f.dcm",
        explicitElement(0x0008, 0x0060, "CS", "MR") + explicitElement(0x0009, 0x0010, "LO", "VOLMESH ") +
            explicitElement(0x0009, 0x1001, "LO", "private ") + explicitElement(0x0020, 0x0011, "IS", "99") +
            longHeader(0x5200, 0x9230, "SQ", kUndefinedLength) + item(kUndefinedLength) +
            explicitElement(0x0028, 0x1053, "DS", "7 ") + kItemEndBytes + kSequenceEndBytes);
    const Walked w = walked(path);
    ASSERT_TRUE(w.ok) << w.reason;
    EXPECT_EQ(w.value(0x00080060), "CT");  // the phantom's own, before the one written later
    EXPECT_EQ(w.value(0x00200011), "1 ");
    EXPECT_EQ(w.value(0x00091001), "absent");
    // The per-frame groups' rescale is not the data set's.
    for (const KeptElement& e : w.file.kept) EXPECT_NE(e.value, "7 ");
    // Each element once.
    std::vector<uint32_t> tags;
    for (const KeptElement& e : w.file.kept)
        if (e.parent < 0) tags.push_back(e.tag);
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
}

// A value up to the bound is kept as it stands, whatever its VR allows; a
// longer one is missing; Modality LUT Data longer than 65536 entries is
// marked, to refuse a decode of the file.
TEST(DicomWalk, ValuesAreKeptAsTheyStandUpToTheirBound)
{
    TempDir dir;
    for (const uint32_t length : {uint32_t(18), kMostKeptValueBytes, kMostKeptValueBytes + 2}) {
        SCOPED_TRACE(length);
        const std::string value(length, '1');
        const Walked w = walked(savedSlice(dir, "f.dcm", setTag(DCM_ImagePositionPatient, value.c_str())));
        ASSERT_TRUE(w.ok) << w.reason;
        EXPECT_EQ(w.value(0x00200032), length <= kMostKeptValueBytes ? value : "absent");
    }
    for (const uint32_t entries : {uint32_t(65536), uint32_t(65537)}) {
        SCOPED_TRACE(entries);
        const std::string path = savedSlice(dir, "lut.dcm", [&](DcmDataset& ds) {
            DcmItem* lut = nullptr;
            ds.findOrCreateSequenceItem(DCM_ModalityLUTSequence, lut);
            const Uint16 descriptor[3] = {0, 0, 16};
            lut->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
            std::vector<Uint16> data(entries, 7);
            lut->putAndInsertUint16Array(DCM_LUTData, data.data(), entries);
        });
        const Walked w = walked(path);
        ASSERT_TRUE(w.ok) << w.reason;
        EXPECT_EQ(w.file.overlong, entries > 65536);
    }
}

// The Modality LUT's first item and the shared functional groups' rescale are
// kept in their sequences, whatever the lengths; later items are passed.
TEST(DicomWalk, KeptSequencesHoldTheirFirstItem)
{
    TempDir dir;
    for (const E_EncodingType encoding : {EET_ExplicitLength, EET_UndefinedLength}) {
        SCOPED_TRACE(encoding == EET_ExplicitLength ? "defined lengths" : "undefined lengths");
        auto file = phantomSlice(small(), 0);
        DcmDataset& ds = *file->getDataset();
        DcmItem* lut = nullptr;
        ds.findOrCreateSequenceItem(DCM_ModalityLUTSequence, lut, 0);
        lut->putAndInsertString(DCM_LUTExplanation, "first");
        DcmItem* second = nullptr;
        ds.findOrCreateSequenceItem(DCM_ModalityLUTSequence, second, 1);
        second->putAndInsertString(DCM_LUTExplanation, "second");
        DcmItem* groups = nullptr;
        ds.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, groups);
        DcmItem* transformation = nullptr;
        groups->findOrCreateSequenceItem(DCM_PixelValueTransformationSequence, transformation);
        transformation->putAndInsertString(DCM_RescaleSlope, "3 ");
        groups->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, transformation);
        ASSERT_TRUE(file->saveFile((dir / "f.dcm").c_str(), EXS_LittleEndianExplicit, encoding).good());
        const Walked w = walked(dir / "f.dcm");
        ASSERT_TRUE(w.ok) << w.reason;
        std::vector<std::string> seen;
        for (const KeptElement& e : w.file.kept)
            if (e.parent >= 0) seen.push_back(e.sequence ? "sequence" : e.value);
        EXPECT_EQ(seen, (std::vector<std::string>{"first ", "sequence", "3 "}));
    }
}

// Values of undefined length are passed item by item: an explicit VR UN holds
// implicit VR items, an OB fragments, items nest in items; a private value
// that holds a delimiter's bytes is passed by its length, never looked into.
TEST(DicomWalk, ValuesOfUndefinedLengthArePassedAsTheStandardReadsThem)
{
    TempDir dir;
    const std::string implicitItem = le16Bytes(0x0009) + le16Bytes(0x1001) + le32Bytes(4) + "abcd";
    struct Case {
        const char* name;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        {"UN of undefined length, implicit VR items",
         explicitElement(0x0009, 0x0010, "LO", "VOLMESH ") + longHeader(0x0009, 0x1002, "UN", kUndefinedLength) +
             item(kUndefinedLength) + implicitItem + le16Bytes(0x0009) + le16Bytes(0x1003) + le32Bytes(kUndefinedLength) +
             item(uint32_t(implicitItem.size())) + implicitItem + kSequenceEndBytes + kItemEndBytes + kSequenceEndBytes,
         true},
        {"OB of undefined length: fragments", longHeader(0x0009, 0x1004, "OB", kUndefinedLength) + item(4) + "wxyz" +
                                                   item(0) + kSequenceEndBytes,
         true},
        {"a private value holding a sequence delimiter",
         explicitElement(0x0009, 0x1005, "LO", std::string("\xFE\xFF\xDD\xE0", 4)) + explicitElement(0x0009, 0x1006, "LO", "ab"),
         true},
        {"an element where an item is due", longHeader(0x0009, 0x1007, "SQ", kUndefinedLength) +
                                                explicitElement(0x0009, 0x1008, "LO", "ab") + kSequenceEndBytes,
         false},
        {"an item delimiter in a run of items",
         longHeader(0x0009, 0x1007, "SQ", kUndefinedLength) + kItemEndBytes + kSequenceEndBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walked w = walked(withBeforePixels(dir, "f.dcm", c.bytes));
        EXPECT_EQ(w.ok, c.reads) << w.reason;
        if (c.reads) {
            EXPECT_TRUE(w.file.pixels.found);
        }
    }
    // A file that ends inside such a value.
    const std::string cut = readFile(withBeforePixels(dir, "cut.dcm", std::string()));
    writeFile(dir / "cut.dcm", cut.substr(0, cut.rfind(le16Bytes(0x7FE0))) +
                                   longHeader(0x0009, 0x1007, "SQ", kUndefinedLength) + item(kUndefinedLength));
    const Walked w = walked(dir / "cut.dcm");
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.reason.find("ends inside"), std::string::npos) << w.reason;
}

// Nothing after the start of the pixel data's value is read: a large private
// value before it is passed unread, bytes after it are never touched.
TEST(DicomWalk, NothingPastThePixelDataIsReadAndPassedValuesAreNotRead)
{
    TempDir dir;
    writeLargePrivateValue(dir / "private.dcm", small(), 0);
    const Walked large = walked(dir / "private.dcm");
    ASSERT_TRUE(large.ok) << large.reason;
    EXPECT_LT(large.bytesRead, uint64_t(256) << 10);

    const std::string plain = readFile(savedSlice(dir, "plain.dcm", {}));
    writeFile(dir / "tail.dcm", plain + std::string(2400000, '\0') + longHeader(0x7FE1, 0x1010, "OB", 0xD6000000u));
    const Walked tail = walked(dir / "tail.dcm");
    ASSERT_TRUE(tail.ok) << tail.reason;
    EXPECT_TRUE(tail.file.pixels.found);
    EXPECT_LT(tail.bytesRead, uint64_t(256) << 10);
}

namespace {
// The deflated data set of a file inflated in pieces, up to its first `most`
// bytes: the file's bytes up to where they end (its meta header and what they
// inflate from), and where the pixel data's value starts in it (0: not seen).
struct Inflation {
    uint64_t fileBytes = 0;
    uint64_t pixelValue = 0;
};

Inflation inflation(const std::string& b, uint64_t most)
{
    const size_t start = 144 + (uint32_t(uint8_t(b[140])) | uint32_t(uint8_t(b[141])) << 8 |
                                uint32_t(uint8_t(b[142])) << 16 | uint32_t(uint8_t(b[143])) << 24);
    z_stream z{};
    if (start > b.size() || inflateInit2(&z, -MAX_WBITS) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + start));
    z.avail_in = uInt(b.size() - start);
    const std::string pixelTag = le16Bytes(0x7FE0) + le16Bytes(0x0010) + "OW";
    std::vector<char> out(1 << 20);
    std::string seen;
    Inflation result;
    uint64_t done = 0;
    while (done < most) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(std::min<uint64_t>(out.size(), most - done));
        const int status = inflate(&z, Z_NO_FLUSH);
        const size_t got = size_t(reinterpret_cast<char*>(z.next_out) - out.data());
        if (result.pixelValue == 0) {
            // The bytes of this piece after the last five of the one before.
            const size_t kept = seen.size();
            seen += std::string(out.data(), got);
            const size_t at = seen.find(pixelTag);
            if (at != std::string::npos) result.pixelValue = done - kept + at + 12;
            seen = seen.substr(seen.size() - std::min<size_t>(5, seen.size()));
        }
        done += got;
        if (status != Z_OK) break;
    }
    result.fileBytes = start + z.total_in;
    inflateEnd(&z);
    return result;
}
}  // namespace

// A deflated data set is inflated up to its pixel data, within 64 MiB before
// it: what is read of the file is what inflates to that, and the window and
// input the inflater reads ahead; zeros after the pixel data are never
// inflated.
TEST(DicomWalk, DeflatedDataSetsInflateWithinTheirBound)
{
    TempDir dir;
    writeDeflatedSlice(dir / "slice.dcm", small(), 0);
    EXPECT_TRUE(walked(dir / "slice.dcm").ok);
    const uint64_t mib = 1 << 20;
    // A window of 64 KiB and the 16 KiB the inflater takes at a time.
    const uint64_t readAhead = 80 << 10;
    // Pixel data that deflates to far more than that: a walk that reads it
    // breaks the bound.
    const Phantom wide = withSize(Phantom(), 1024, 1024);
    struct Case {
        uint64_t zeros;
        bool before;
        bool reads;
    };
    for (const Case& c : {Case{48 * mib, true, true}, Case{72 * mib, true, false}, Case{kBombValueBytes, false, true}}) {
        SCOPED_TRACE(std::to_string(c.zeros / mib) + (c.before ? " MiB before" : " MiB after"));
        writeDeflatedZeros(dir / "zeros.dcm", wide, 0, c.zeros, c.before);
        const Walked w = walked(dir / "zeros.dcm");
        EXPECT_EQ(w.ok, c.reads) << w.reason;
        EXPECT_TRUE(w.file.deflated);
        if (c.reads) {
            EXPECT_NE(w.value(0x00280010), "absent");
        } else {
            EXPECT_NE(w.reason.find("64 MiB"), std::string::npos) << w.reason;
        }
        // What it read of the file: the deflated bytes up to the pixel data at most.
        const uint64_t size = uint64_t(fileSize(dir / "zeros.dcm"));
        EXPECT_LT(w.bytesRead, size / (c.before ? 1 : 16) + (64 << 10));
        if (c.before) {
            // What inflates to the pixel data's value, or to the 64 MiB bound.
            const std::string b = readFile(dir / "zeros.dcm");
            const uint64_t needed =
                inflation(b, c.reads ? inflation(b, UINT64_MAX).pixelValue : 64 * mib).fileBytes;
            ASSERT_LT(needed + readAhead, size);
            EXPECT_LE(w.bytesRead, needed + readAhead);
        }
    }
}

// A file of zeros is a data set of empty (0000,0000) elements: walked to its
// end in bulk, a hole in the file passed without reading it, it holds nothing
// the read takes.
TEST(DicomWalk, FilesOfZerosHoldNothing)
{
    TempDir dir;
    struct Case {
        uint64_t bytes;
        bool dicm;
        bool hole;
    };
    for (const Case& c : {Case{4096, false, true}, Case{kZeroFileBytes, false, true}, Case{kZeroFileBytes, true, true},
                          Case{uint64_t(4) << 20, true, false}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.dicm ? " after DICM" : "") + (c.hole ? ", a hole" : ", written"));
        if (c.hole) {
            writeZeros(dir / "zeros", c.bytes, c.dicm);
        } else {
            writeFile(dir / "zeros", c.dicm ? std::string(128, '\0') + "DICM" + std::string(c.bytes - 132, '\0')
                                            : std::string(c.bytes, '\0'));
        }
        const Walked w = walked(dir / "zeros");
        // After the preamble the last four bytes are no whole element.
        EXPECT_EQ(w.ok, !c.dicm) << w.reason;
        EXPECT_TRUE(w.file.kept.empty());
        EXPECT_FALSE(w.file.pixels.found);
        if (c.hole) {
            EXPECT_LT(w.bytesRead, uint64_t(256) << 10);
        } else {
            EXPECT_GE(w.bytesRead, c.bytes - 8);
        }
    }
}
