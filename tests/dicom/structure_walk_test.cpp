// The walk over a file's structure before DCMTK parses it: each bound at its
// edge (nesting, the parse's memory, inflated bytes, value lengths), the
// order a data set keeps, files of zeros given up at once, and the share of
// the bytes in flight a parsed file holds.
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include "bounded_file_format.h"
#include "byte_window.h"
#include "dicom_element_walk.h"
#include "dicom_structure.h"
#include "dicom_structure_files.h"
#include "dicom_test_util.h"
#include "dicom_value_limits.h"
#include "file_bytes.h"
#include "file_descriptor.h"
#include "forked_run.h"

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
    uint64_t bytesRead() const { return read_; }

private:
    ByteSource& from_;
    uint64_t read_ = 0;
};

struct Walked {
    FileStructure structure;
    uint64_t bytesRead = 0;
};

// As the header pass walks a file from disk.
Walked walked(const std::string& path)
{
    const FileDescriptor fd(path);
    FileBytes file(fd.get(), uint64_t(fileSize(path)));
    CountedBytes counted(file);
    StructureBounds bounds;
    bounds.loadAtMost = kHeaderReadLength;
    Walked w;
    w.structure = walkDicomFile(counted, bounds);
    w.bytesRead = counted.bytesRead();
    return w;
}

bool sound(const std::string& path) { return walked(path).structure.sound; }

// Slice 0 saved uncompressed (explicit VR little endian) after the change.
std::string savedSlice(const TempDir& dir, const std::string& name, const Mutation& change)
{
    writeSlice(dir / name, small(), 0, change);
    return dir / name;
}

std::string explicitTag(uint16_t group, uint16_t element, const char* vr)
{
    return std::string{char(group & 0xFF), char(group >> 8), char(element & 0xFF), char(element >> 8)} + vr;
}

// Offset and size of a short-length element of an explicit little endian file.
struct Found {
    size_t at;
    size_t size;
};
Found shortElement(const std::string& b, uint16_t group, uint16_t element, const char* vr)
{
    const size_t at = b.find(explicitTag(group, element, vr));
    if (at == std::string::npos) throw std::runtime_error("element not found");
    return {at, 8 + size_t(uint8_t(b[at + 6])) + (size_t(uint8_t(b[at + 7])) << 8)};
}

// Private LO elements of `length` bytes, in ascending order over as many
// private groups as they need, put before the pixel data.
std::string withPrivateElements(const TempDir& dir, const std::string& name, int count, uint16_t length)
{
    const std::string path = savedSlice(dir, name, {});
    std::string b = readFile(path);
    std::string elements;
    elements.reserve(size_t(count) * (8 + length + 12));
    for (int k = 0; k < count; ++k) {
        const uint16_t group = uint16_t(0x0029 + 2 * (k / 0xEF00)), element = uint16_t(0x1000 + k % 0xEF00);
        if (k % 0xEF00 == 0) elements += explicitTag(group, 0x0010, "LO") + std::string("\x08\x00", 2) + "VOLMESH ";
        elements += explicitTag(group, element, "LO") + std::string{char(length & 0xFF), char(length >> 8)} +
                    std::string(length, 'v');
    }
    b.insert(b.rfind(explicitTag(0x7FE0, 0x0010, "OW")), elements);
    writeFile(path, b);
    return path;
}
}  // namespace

TEST(StructureWalk, VrsAreReadAsDcmtkReadsThem)
{
    int differ = 0;
    for (int k = 0; k < 1 << 16; ++k) {
        const char name[3] = {char(k >> 8), char(k & 0xFF), '\0'};
        differ += dicomwalk::vrNamed(name[0], name[1]) != DcmVR(name).getEVR();
    }
    EXPECT_EQ(differ, 0);
}

TEST(StructureWalk, NestingToTheBoundIsFollowedAndDeeperIsRefused)
{
    TempDir dir;
    for (const E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit})
        for (const bool defined : {false, true})
            for (const NestedSequence sequence : {NestedSequence::PrivateMap, NestedSequence::ContentTree}) {
                SCOPED_TRACE(std::string(DcmXfer(syntax).getXferName()) + (defined ? ", defined" : ", undefined") +
                             (sequence == NestedSequence::PrivateMap ? ", private" : ", content"));
                for (const int levels : {kMaxSequenceDepth, kMaxSequenceDepth + 1}) {
                    writeNestedSequences(dir / "f.dcm", small(), 0, {syntax, defined, levels, sequence});
                    EXPECT_EQ(sound(dir / "f.dcm"), levels <= kMaxSequenceDepth) << levels;
                }
            }
}

TEST(StructureWalk, DeflatedDataSetsInflateWithinTheAllowance)
{
    TempDir dir;
    writeDeflatedSlice(dir / "slice.dcm", small(), 0);
    EXPECT_TRUE(sound(dir / "slice.dcm"));
    const uint64_t mib = 1 << 20;
    for (const uint64_t zeros : {48 * mib, 72 * mib, kBombValueBytes}) {
        SCOPED_TRACE(zeros / mib);
        writeDeflatedZeros(dir / "zeros.dcm", small(), 0, zeros);
        const Walked w = walked(dir / "zeros.dcm");
        EXPECT_EQ(w.structure.sound, zeros < kHeaderAllowanceBytes);
        EXPECT_GE(w.structure.parsedBytes, w.structure.sound ? zeros : 0);
    }
}

TEST(StructureWalk, ValuesTheReadTakesAreAsLongAsTheirVrAndMultiplicityAllowAtMost)
{
    struct Case {
        DcmTagKey tag;
        unsigned values;
    };
    TempDir dir;
    for (const Case& c : {Case{DCM_ImagePositionPatient, 3}, Case{DCM_ImageOrientationPatient, 6},
                          Case{DCM_PixelSpacing, 2}, Case{DCM_SeriesNumber, 1}, Case{DCM_InstanceNumber, 1},
                          Case{DCM_AcquisitionNumber, 1}, Case{DCM_RescaleSlope, 1}, Case{DCM_PhotometricInterpretation, 1},
                          Case{DCM_SOPClassUID, 1}, Case{DCM_NumberOfFrames, 1}}) {
        const uint64_t most = mostValueBytes(c.tag, c.values);
        for (const uint64_t length : {most, most + 2}) {
            SCOPED_TRACE(std::string(DcmTag(c.tag).getTagName()) + " of " + std::to_string(length));
            const std::string path = savedSlice(dir, "f.dcm", setTag(c.tag, std::string(length, '1').c_str()));
            EXPECT_EQ(sound(path), length == most);
        }
    }
    // Binary values: Rows of two values; within a sequence item as well.
    const Uint16 twoRows[2] = {16, 16};
    EXPECT_FALSE(sound(savedSlice(dir, "rows.dcm", [&](DcmDataset& ds) {
        ds.putAndInsertUint16Array(DCM_Rows, twoRows, 2);
    })));
    EXPECT_FALSE(sound(savedSlice(dir, "nested.dcm", [](DcmDataset& ds) {
        DcmItem* item = nullptr;
        ds.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, item);
        DcmItem* measures = nullptr;
        item->findOrCreateSequenceItem(DCM_PixelMeasuresSequence, measures);
        measures->putAndInsertString(DCM_PixelSpacing, std::string(36, '1').c_str());
    })));
    // Any number of window centres is legal: they count as the parse holds them.
    const Walked windows = walked(savedSlice(dir, "windows.dcm", setTag(DCM_WindowCenter, std::string(40001, '1').c_str())));
    EXPECT_TRUE(windows.structure.sound);
    EXPECT_GT(windows.structure.parsedBytes, 40000u);
}

TEST(StructureWalk, ElementsOutOfOrderRepeatedOrOfGroupZeroAreRefused)
{
    TempDir dir;
    const std::string plain = readFile(savedSlice(dir, "plain.dcm", {}));
    const Found rows = shortElement(plain, 0x0028, 0x0010, "US");
    const Found cols = shortElement(plain, 0x0028, 0x0011, "US");
    const std::string rowsBytes = plain.substr(rows.at, rows.size), colsBytes = plain.substr(cols.at, cols.size);
    const size_t dataSet = 132 + 12 + le32(plain, 140);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string swapped = plain, repeated = plain, groupZero = plain;
    swapped.replace(rows.at, rows.size + cols.size, colsBytes + rowsBytes);
    repeated.insert(cols.at, rowsBytes);
    groupZero.insert(dataSet, explicitTag(0x0000, 0x0000, "UL") + std::string("\x04\x00\x00\x00\x00\x00", 6));
    for (const Case& c : {Case{"as written", plain}, Case{"descending", swapped}, Case{"repeated", repeated},
                          Case{"group 0000 first", groupZero}}) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "f.dcm", c.bytes);
        EXPECT_EQ(sound(dir / "f.dcm"), c.bytes == plain);
    }

    // Within the items of a sequence too.
    writeNestedSequences(dir / "tree.dcm", small(), 0, {EXS_LittleEndianExplicit, false, 3, NestedSequence::ContentTree});
    std::string tree = readFile(dir / "tree.dcm");
    EXPECT_TRUE(sound(dir / "tree.dcm"));
    const Found relationship = shortElement(tree, 0x0040, 0xA010, "CS");
    const Found valueType = shortElement(tree, 0x0040, 0xA040, "CS");
    ASSERT_EQ(relationship.at + relationship.size, valueType.at);
    tree.replace(relationship.at, relationship.size + valueType.size,
                 tree.substr(valueType.at, valueType.size) + tree.substr(relationship.at, relationship.size));
    writeFile(dir / "tree.dcm", tree);
    EXPECT_FALSE(sound(dir / "tree.dcm"));
}

// A file of zeros parses as (0000,0000) elements of no value: the walk gives
// up at the second, having read one window, whatever the file's size.
TEST(StructureWalk, FilesOfZerosAreGivenUpAtOnce)
{
    TempDir dir;
    for (const uint64_t bytes : {uint64_t(4096), kZeroFileBytes, kHugeZeroFileBytes})
        for (const bool dicm : {false, true}) {
            SCOPED_TRACE(std::to_string(bytes) + (dicm ? " after DICM" : ""));
            writeZeros(dir / "zeros", bytes, dicm);
            const Walked w = walked(dir / "zeros");
            EXPECT_FALSE(w.structure.sound);
            EXPECT_LE(w.bytesRead, uint64_t(64) << 10);
        }
}

// What the walk counts for a file is at least what DCMTK's parse of it holds;
// a file of many small elements past the allowance is refused.
TEST(StructureWalk, TheParseHoldsNoMoreThanTheWalkCounts)
{
    TempDir dir;
    const int withinAllowance = int(kHeaderAllowanceBytes / kParsedObjectBytes) - 1000;
    const std::vector<std::string> files = {
        withPrivateElements(dir, "many.dcm", withinAllowance, 2),
        withPrivateElements(dir, "loaded.dcm", 8000, 4096),
        withPrivateElements(dir, "deferred.dcm", 8000, 4098),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const Walked w = walked(path);
        ASSERT_TRUE(w.structure.sound);
        const ForkedRun run = runForked(
            [&] {
                const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
                DcmFileFormat file;
                file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kHeaderReadLength);
                return std::to_string(mallinfo2().uordblks + mallinfo2().hblkhd - before);
            },
            60);
        ASSERT_TRUE(run.ended);
        EXPECT_LE(std::stoull(run.report), w.structure.parsedBytes);
    }
    EXPECT_FALSE(sound(withPrivateElements(dir, "too many.dcm", withinAllowance + 2000, 2)));
}

// A value longer than the header pass reads at once stays in the file: a
// private value of 250 MiB costs the parse nothing, and keeps the file from
// being read whole.
TEST(StructureWalk, ValuesLeftInTheFileAreNotCounted)
{
    TempDir dir;
    writeLargePrivateValue(dir / "f.dcm", small(), 0);
    const Walked w = walked(dir / "f.dcm");
    EXPECT_TRUE(w.structure.sound);
    EXPECT_LT(w.structure.parsedBytes, uint64_t(1) << 20);
    EXPECT_FALSE(w.structure.largeValuesArePixels);
    EXPECT_GT(w.structure.valueBytes, kLargePrivateBytes);
}

// A file holds its share while it lives; a share that does not fit waits
// for one to be given back.
TEST(HeaderBytesInFlight, ASharedBudgetBoundsThem)
{
    ASSERT_EQ(headerBytesInFlight(), 0u);
    {
        TempDir dir;
        writeSlice(dir / "f.dcm", small(), 0);
        BoundedFileFormat file;
        ASSERT_TRUE(loadSliceHeader(dir / "f.dcm", file));
        EXPECT_GT(headerBytesInFlight(), 0u);
    }
    EXPECT_EQ(headerBytesInFlight(), 0u);

    HeaderShare first;
    first.take(kHeaderBytesInFlight / 2 + 1);
    std::atomic<bool> taken{false};
    std::thread second([&] {
        HeaderShare share;
        share.take(kHeaderBytesInFlight / 2 + 1);
        taken = true;
        EXPECT_LE(headerBytesInFlight(), kHeaderBytesInFlight);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken);
    first.release();
    second.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(headerBytesInFlight(), 0u);
}
