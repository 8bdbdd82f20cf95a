// Malformed forms on which DCMTK's parse of the whole file and the reader part
// ways, each fairly, and which the equivalence fuzz target therefore leaves
// out (tests/fuzz_dicom/comparable_parse.cpp): the reader reads each as its
// clean copy, or names it, and DCMTK's parse shows its own reading. And
// DCMTK's parse of a deflated data set asks for a value's declared length
// before it reads it; the reader, which never lets DCMTK parse the file,
// names the file within its bounds.
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include "array_samples.h"
#include "dcmtk_log_level.h"
#include "dicom_structure_files.h"
#include "dicom_test_util.h"
#include "file_bytes.h"
#include "forked_run.h"
#include "reader_takes.h"
#include "sanitized_build.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
Phantom small() { return withSize(Phantom(), 16, 16); }

// The clean slice, uncompressed, with sequences and items of undefined
// length, and a SourceImageSequence of one item.
void writeClean(const std::string& path)
{
    auto file = phantomSlice(small(), 0);
    DcmItem* item = nullptr;
    file->getDataset()->findOrCreateSequenceItem(DCM_SourceImageSequence, item);
    item->putAndInsertString(DCM_ReferencedSOPClassUID, UID_CTImageStorage);
    file->saveFile(path.c_str(), EXS_LittleEndianExplicit, EET_UndefinedLength);
}

struct Parting {
    const char* name;
    std::function<void(std::string& bytes)> change;
    bool readerReads;  // as its clean copy; else it names the file
    // DCMTK's parse of the changed file, against its parse of the clean copy.
    std::function<void(DcmFileFormat& changed, DcmFileFormat& clean)> dcmtksReading;
};

std::vector<Parting> partings()
{
    return {
        // DcmMetaInfo::read ends the meta header by its group length, the
        // reader by group 0002.
        {"meta group length one byte past the meta header",
         [](std::string& b) { putLe32(b, 140, le32(b, 140) + 1); }, true,
         [](DcmFileFormat& changed, DcmFileFormat& clean) {
             const DcmTagKey first = clean.getDataset()->nextInContainer(nullptr)->getTag();
             EXPECT_TRUE(changed.getMetaInfo()->tagExists(first)) << first;
             EXPECT_FALSE(changed.getDataset()->tagExists(first)) << first;
         }},
        // DcmDataset::read ends the data set, without an error, at an item
        // delimiter where an element is due; the reader passes it.
        {"item and sequence delimiters at the start of the data set",
         [](std::string& b) {
             const std::string delimiters = std::string("\xFE\xFF\x0D\xE0", 4) + le32Bytes(0) +
                                            std::string("\xFE\xFF\xDD\xE0", 4) + le32Bytes(0);
             b.insert(dataSetStart(b), delimiters);
         },
         true,
         [](DcmFileFormat& changed, DcmFileFormat&) { EXPECT_EQ(changed.getDataset()->card(), 0u); }},
        // DcmItem::readUntilTag ends an item of explicit length at an item
        // delimiter inside it; the reader follows the length, past the end
        // of the file.
        {"an item of explicit length past the end of the file, ended by an item delimiter",
         [](std::string& b) {
             const std::string sequence = std::string("\x08\x00\x12\x21SQ\0\0", 8) + le32Bytes(0xFFFFFFFF);
             const size_t at = b.find(sequence);
             ASSERT_NE(at, std::string::npos);
             ASSERT_EQ(b.substr(at + 12, 8), std::string("\xFE\xFF\x00\xE0", 4) + le32Bytes(0xFFFFFFFF));
             putLe32(b, at + 16, 0xFFFFABFF);
         },
         false,
         [](DcmFileFormat& changed, DcmFileFormat& clean) {
             EXPECT_EQ(changed.getDataset()->card(), clean.getDataset()->card());
         }},
    };
}
}  // namespace

TEST(PartedReadings, ReaderReadsEachAsItsCleanCopyOrNamesItWhereDcmtkReadsItsOwnWay)
{
    const ScopedDcmtkLogLevel quiet(OFLogger::FATAL_LOG_LEVEL);
    TempDir dir;
    const std::string cleanPath = dir / "clean.dcm";
    writeClean(cleanPath);
    const ReaderTakes clean = readerTakes(cleanPath);
    ASSERT_EQ(clean.dropped, "");
    ASSERT_FALSE(clean.samples.empty());
    DcmFileFormat cleanParse;
    ASSERT_TRUE(cleanParse.loadFile(cleanPath.c_str()).good());
    for (const Parting& p : partings()) {
        SCOPED_TRACE(p.name);
        const std::string path = dir / "changed.dcm";
        std::string bytes = readFile(cleanPath);
        p.change(bytes);
        writeFile(path, bytes);
        const ReaderTakes taken = readerTakes(path);
        if (p.readerReads) {
            EXPECT_EQ(taken.record, clean.record);
            EXPECT_EQ(taken.strings, clean.strings);
            EXPECT_TRUE(taken.samples == clean.samples);
        } else {
            EXPECT_NE(taken.dropped, "");
            EXPECT_EQ(taken.record, "");
        }
        DcmFileFormat changed;
        ASSERT_TRUE(changed.loadFile(path.c_str()).good());
        p.dcmtksReading(changed, cleanParse);
    }
}

namespace {
constexpr uint32_t kDeclaredBytes = 0xF0000000u;

// A deflated slice whose data set holds, before its pixel data, an OB value
// declaring 3.75 GB of which the stream holds 8 bytes, and ends there.
void writeDeclaredPastTheStream(const std::string& path)
{
    writeDeflatedSlice(path, small(), 0);
    const std::string file = readFile(path);
    const size_t start = dataSetStart(file);
    std::string plain(64 << 10, '\0');
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + start));
    z.avail_in = uInt(file.size() - start);
    z.next_out = reinterpret_cast<Bytef*>(plain.data());
    z.avail_out = uInt(plain.size());
    inflate(&z, Z_FINISH);
    plain.resize(z.total_out);
    inflateEnd(&z);
    const size_t pixels = plain.rfind(std::string("\xE0\x7F\x10\x00", 4));
    ASSERT_NE(pixels, std::string::npos);
    const std::string head = plain.substr(0, pixels) + std::string("\x42\x00\x11\x00OB\0\0", 8) +
                             le32Bytes(kDeclaredBytes) + std::string(8, '\x55');
    std::string packed(compressBound(uLong(head.size())) + 64, '\0');
    z_stream d{};
    deflateInit2(&d, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    d.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(head.data()));
    d.avail_in = uInt(head.size());
    d.next_out = reinterpret_cast<Bytef*>(packed.data());
    d.avail_out = uInt(packed.size());
    deflate(&d, Z_FINISH);
    packed.resize(d.total_out);
    deflateEnd(&d);
    writeFile(path, file.substr(0, start) + packed);
}
}  // namespace

// The proof by effect: DCMTK's parse, in a child within 1 GB of address
// space, fails to get the memory it asks for (without the bound it reports
// an invalid stream, the 3.75 GB never touched); the reader names the file,
// in a child within 600 MB, in a few MB.
TEST(PartedReadings, DcmtkAllocatesADeflatedValuesDeclaredLengthTheReaderNamesTheFile)
{
    TempDir dir;
    const std::string path = dir / "declared.dcm";
    writeDeclaredPastTheStream(path);
    ASSERT_LT(readFile(path).size(), size_t(4096));
    const ForkedRun reader =
        runForkedAll({[&] { return readerTakes(path).dropped; }}, ForkLimits{60, 0, 1, uint64_t(600) << 20})[0];
    ASSERT_TRUE(reader.ended);
    EXPECT_NE(reader.report, "");
    // 2.3 MB measured above the child's start.
    EXPECT_LT(reader.addedKb(), 24L * 1024);

    if (kSanitizedBuild || kThreadSanitizedBuild) GTEST_SKIP() << "address-space bounds do not hold under a sanitizer";
    const ForkedRun dcmtk = runForkedAll({[&] {
                                             OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
                                             DcmFileFormat file;
                                             return std::string(file.loadFile(path.c_str()).text());
                                         }},
                                         ForkLimits{60, 0, 1, uint64_t(1) << 30})[0];
    ASSERT_TRUE(dcmtk.ended);
    EXPECT_EQ(dcmtk.report, OFCondition(EC_MemoryExhausted).text());
}
