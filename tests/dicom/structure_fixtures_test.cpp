// The files unusual or hostile in their structure are built as described:
// nestings DCMTK reads to the declared depth (given stack enough), a deflated
// data set that inflates past 2 GiB, values of the declared lengths in the
// middle of the file, files of zeros. Holes stay holes.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include "dicom_structure_files.h"
#include "file_bytes.h"
#include "stack_thread.h"

using namespace dicomfx;

namespace {
// Every fixture here is built from a 16 by 16 phantom.
Phantom small() { return withSize(Phantom(), 16, 16); }

// What a read of a nested file found. The loop in nestFacts fills depth and definedLengths, and
// the load fills the rest.
struct NestFacts {
    bool loaded = false;
    E_TransferSyntax syntax = EXS_Unknown;
    int depth = 0;
    bool definedLengths = true;  // of every sequence and item
    bool pixels = false;
};

// Walks down from the data set through `tag`, going only into a sequence that holds exactly one
// item. Each such level counts one. The walk stops at the first item that lacks the sequence or
// whose sequence has some other number of items, so a chain of three single items gives depth 3.
NestFacts nestFacts(const std::string& path, const DcmTagKey& tag)
{
    NestFacts f;
    // DCMTK parses and frees a deep nesting recursively: on a stack of 512 MB.
    runOnStack(size_t(512) << 20, [&] {
        DcmFileFormat file;
        // The syntax and pixel check are taken even if the load failed, so a failed load shows up
        // in `loaded` alone.
        f.loaded = file.loadFile(path.c_str()).good();
        f.syntax = file.getDataset()->getOriginalXfer();
        f.pixels = file.getDataset()->tagExists(DCM_PixelData);
        DcmItem* item = file.getDataset();
        DcmSequenceOfItems* sequence = nullptr;
        while (item && item->findAndGetSequence(tag, sequence).good() && sequence && sequence->card() == 1) {
            ++f.depth;
            item = sequence->getItem(0);
            // One undefined length, of a sequence or of its item, at any level turns this false
            // for good.
            f.definedLengths = f.definedLengths && sequence->getLengthField() != DCM_UndefinedLength &&
                               item->getLengthField() != DCM_UndefinedLength;
        }
    });
    return f;
}

// Counts the bytes a raw deflate stream inflates to, with no zlib header (negative window bits),
// and throws the output away. The output goes into a reused 1 MiB buffer and the total is kept in
// 64 bits, so sizes past 2 GiB neither fill memory nor overflow.
uint64_t inflatedBytes(const std::string& deflated)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    std::vector<char> out(1 << 20);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = uInt(deflated.size());
    uint64_t total = 0;
    int status = Z_OK;
    // Z_OK means there is more to inflate. Z_STREAM_END ends a whole stream, and any other status
    // (a cut or bad stream) also ends the loop and fails the check below.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        // The bytes written this round are the buffer size less the room inflate left unused.
        total += out.size() - z.avail_out;
    }
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END);
    return total;
}

// The most bytes `values` values of the attribute take with their separators,
// its VR's longest value each (four bytes a character where the VR counts
// characters), padded to an even length.
uint64_t mostValueBytes(const DcmTagKey& tag, unsigned values)
{
    const DcmVR vr = DcmTag(tag).getVR();
    // Where the VR counts characters, each may take up to four bytes.
    const uint64_t each = uint64_t(vr.getMaxValueLength()) * (vr.isLengthInChar() ? 4 : 1);
    // String values are joined by one backslash between each pair. Three DS values of 16 bytes
    // each take 48 + 2 = 50 bytes.
    const uint64_t bytes = each * values + (vr.isaString() ? values - 1 : 0);
    // An odd total such as 51 is padded to 52.
    return bytes + bytes % 2;
}

}  // namespace

TEST(StructureFixtures, NestingsReadToTheirDepthInTheirSyntax)
{
    struct Case {
        Nesting nesting;
        DcmTagKey tag;
    };
    // The private sequence tag that the PrivateMap nestings repeat at each level.
    const DcmTagKey map(0x0009, 0x1000);
    const Case cases[] = {
        {{EXS_LittleEndianExplicit, false, kHostileNesting, NestedSequence::PrivateMap}, map},
        {{EXS_LittleEndianImplicit, true, kHostileNesting, NestedSequence::PrivateMap}, map},
        {{EXS_BigEndianExplicit, true, kHostileNesting, NestedSequence::PrivateMap}, map},
        {{EXS_LittleEndianExplicit, false, kReportNesting, NestedSequence::ContentTree}, DCM_ContentSequence},
        {{EXS_BigEndianExplicit, true, kReportNesting, NestedSequence::ContentTree}, DCM_ContentSequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(DcmXfer(c.nesting.syntax).getXferName()) + ", " + std::to_string(c.nesting.levels));
        TempDir dir;
        writeNestedSequences(dir / "f.dcm", small(), 0, c.nesting);
        const NestFacts f = nestFacts(dir / "f.dcm", c.tag);
        EXPECT_TRUE(f.loaded);
        EXPECT_EQ(f.syntax, c.nesting.syntax);
        EXPECT_EQ(f.depth, c.nesting.levels);
        EXPECT_EQ(f.definedLengths, c.nesting.definedLengths);
        // Pixel data comes after the nesting, so finding it shows that the parse went past the
        // deepest level.
        EXPECT_TRUE(f.pixels);
    }
}

TEST(StructureFixtures, DeflateBombInflatesPastTwoGiB)
{
    TempDir dir;
    writeDeflateBomb(dir / "bomb.dcm", small(), 0);
    writeDeflatedSlice(dir / "legal.dcm", small(), 0);
    const std::string bomb = readFile(dir / "bomb.dcm");
    EXPECT_LT(bomb.size(), 3u << 20);
    // The deflated explicit little endian transfer syntax UID.
    EXPECT_NE(bomb.find("1.2.840.10008.1.2.1.99"), std::string::npos);
    // The data set starts right after the file meta: a 128-byte preamble and "DICM" take 132
    // bytes, the 12-byte (0002,0000) element follows, and its value at offset 140 gives the length
    // of the rest of the meta.
    const size_t start = 132 + 12 + le32(bomb, 140);
    EXPECT_GT(inflatedBytes(bomb.substr(start)), kBombValueBytes);

    DcmFileFormat legal;
    ASSERT_TRUE(legal.loadFile((dir / "legal.dcm").c_str()).good());
    EXPECT_EQ(legal.getDataset()->getOriginalXfer(), EXS_DeflatedLittleEndianExplicit);
}

TEST(StructureFixtures, LargeValuesLieInTheMiddleOfTheirFilesAsHoles)
{
    TempDir dir;
    writeHugeImagePosition(dir / "position.dcm", small(), 0);
    writeLargePrivateValue(dir / "private.dcm", small(), 0);
    struct Case {
        std::string path;
        DcmTagKey tag;
        uint32_t length;
        E_TransferSyntax syntax;
    };
    for (const Case& c : {Case{dir / "position.dcm", DCM_ImagePositionPatient, kHugeValueBytes, EXS_LittleEndianImplicit},
                          Case{dir / "private.dcm", DcmTagKey(0x0029, 0x1010), kLargePrivateBytes, EXS_JPEGLSLossless}}) {
        SCOPED_TRACE(c.path);
        DcmFileFormat file;
        // The 4096 limit leaves longer values in the file unloaded, so the huge values cost no
        // memory.
        ASSERT_TRUE(file.loadFile(c.path.c_str(), EXS_Unknown, EGL_noChange, 4096).good());
        DcmDataset* ds = file.getDataset();
        EXPECT_EQ(ds->getOriginalXfer(), c.syntax);
        DcmElement* e = nullptr;
        ASSERT_TRUE(ds->findAndGetElement(c.tag, e).good());
        // The length read is the declared length of the value sitting in the middle of the file.
        EXPECT_EQ(e->getLengthField(), c.length);
        // The elements after it read.
        EXPECT_TRUE(ds->tagExists(DCM_PixelData));
        // The disk blocks stay under 8 MiB whatever the declared lengths, since the values are
        // holes.
        EXPECT_LT(storedBytes(c.path), uint64_t(8) << 20);
    }
}

TEST(StructureFixtures, LongestValuesTakeTheMostTheirAttributesAllow)
{
    TempDir dir;
    writeLongestHeaderValues(dir / "f.dcm", small(), 0);
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile((dir / "f.dcm").c_str()).good());
    struct Case {
        DcmTagKey tag;
        unsigned values;
    };
    for (const Case& c : {Case{DCM_ImagePositionPatient, 3}, Case{DCM_ImageOrientationPatient, 6},
                          Case{DCM_PixelSpacing, 2}, Case{DCM_SeriesNumber, 1}, Case{DCM_InstanceNumber, 1},
                          Case{DCM_AcquisitionNumber, 1}, Case{DCM_SliceThickness, 1}}) {
        DcmElement* e = nullptr;
        ASSERT_TRUE(file.getDataset()->findAndGetElement(c.tag, e).good());
        EXPECT_EQ(e->getLengthField(), mostValueBytes(c.tag, c.values)) << DcmTag(c.tag).getTagName();
    }
    // Strings of the most characters, a quarter of what their bytes may hold.
    for (const Case& c : {Case{DCM_Manufacturer, 1}, Case{DCM_StationName, 1}}) {
        DcmElement* e = nullptr;
        ASSERT_TRUE(file.getDataset()->findAndGetElement(c.tag, e).good());
        // These two are written with the most characters at one byte each, so their length is a
        // quarter of the four-bytes-a-character bound: 64 characters against 256 bytes.
        EXPECT_EQ(e->getLengthField() * 4, mostValueBytes(c.tag, c.values)) << DcmTag(c.tag).getTagName();
    }
}

TEST(StructureFixtures, ZeroFilesAreHoles)
{
    TempDir dir;
    for (const bool dicm : {false, true}) {
        const std::string path = dir / (dicm ? "dicm" : "plain");
        writeZeros(path, kHugeZeroFileBytes, dicm);
        EXPECT_EQ(uint64_t(fileSize(path)), kHugeZeroFileBytes);
        // A file of kHugeZeroFileBytes takes under 1 MiB on disk.
        EXPECT_LT(storedBytes(path), uint64_t(1) << 20);
        std::ifstream in(path, std::ios::binary);
        // The buffer starts as '\1' bytes, so any byte the read does not fill fails the comparison
        // instead of passing as a zero.
        std::string head(4096, '\1');
        in.read(&head[0], std::streamsize(head.size()));
        // With DICM, the 128 zero bytes of the preamble come before the marker, and zeros follow
        // it.
        const std::string expected = dicm ? std::string(128, '\0') + "DICM" + std::string(4096 - 132, '\0')
                                          : std::string(4096, '\0');
        EXPECT_EQ(head, expected);
    }
}
