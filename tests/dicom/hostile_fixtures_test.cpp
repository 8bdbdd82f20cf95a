// The hostile files are built as described: the bytes and header fields each
// one changes. What DCMTK does with them, with and without the pixel-data
// check, is in the pixel-data check's own tests; their headers are read as
// the reader reads them, after the walk over their structure.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_hostile.h"
#include "dicom_overlay_lut.h"
#include "dicom_reference.h"
#include "file_bytes.h"
#include "jpeg_segments.h"
#include "slice_routes.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
Phantom small() { return withSize(Phantom(), 16, 16); }

// "DICM" after the preamble (the file's first bytes only: some files are
// gigabytes of holes).
bool dicmMark(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[132] = {};
    in.read(head, sizeof head);
    return std::string(head + 128, 4) == "DICM";
}

struct HeaderFacts {
    bool indexed = false;
    bool strict = false;
};

// Whether the header names the phantom's series; and whether the file also
// has a position, the preamble, an axial orientation and square slices.
HeaderFacts headerFacts(const std::string& path, const Phantom& p)
{
    HeaderFacts facts;
    DcmFileFormat file;
    if (!loadSliceHeader(path, file)) return facts;
    DcmDataset* ds = file.getDataset();
    OFString series, expected, position, orientation;
    phantomSlice(p, 0)->getDataset()->findAndGetOFString(DCM_SeriesNumber, expected);
    ds->findAndGetOFString(DCM_SeriesNumber, series);
    facts.indexed = series == expected;
    Uint16 rows = 0, cols = 0;
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, cols);
    ds->findAndGetOFStringArray(DCM_ImageOrientationPatient, orientation);
    facts.strict = facts.indexed && ds->findAndGetOFStringArray(DCM_ImagePositionPatient, position).good() &&
                   dicmMark(path) && orientation == "1\\0\\0\\0\\1\\0" && rows == cols;
    return facts;
}

}  // namespace

TEST(HostileFixtures, FlagsMatchTheHeaders)
{
    for (const HostileFile& h : hostileFiles()) {
        SCOPED_TRACE(h.name);
        TempDir dir;
        h.write(dir / "f.dcm", small(), 2);
        const HeaderFacts facts = headerFacts(dir / "f.dcm", small());
        EXPECT_EQ(facts.indexed, h.indexed);
        EXPECT_EQ(facts.strict, h.strict);
    }
}

TEST(HostileFixtures, EndlessScanHasTheJpegLsFrameMarkerAndTemAtTheScan)
{
    for (Codec codec : {Codec::JpegLossless, Codec::JpegBaseline}) {
        SCOPED_TRACE(int(codec));
        TempDir dir;
        writeEndlessBitDepthScan(dir / "f.dcm", small(), 2, codec);
        const std::string b = readFile(dir / "f.dcm");
        const Span f = firstFragment(b);
        const std::string stream = b.substr(f.at, f.size);
        const std::vector<JpegSegment> segments = headerSegments(stream);
        EXPECT_FALSE(findSegment(segments, 0xC0) || findSegment(segments, 0xC3));
        const JpegSegment* sof55 = findSegment(segments, 0xF7);
        const JpegSegment* sos = findSegment(segments, 0xDA);
        ASSERT_TRUE(sof55 && sos);
        EXPECT_EQ(sof55->size, 2u + 11u);  // a one-component frame header
        EXPECT_EQ(stream.substr(sos->end(), 2), "\xFF\x01");
    }
}

// The overlay and LUT files declare 1.5 GiB where their values lie, as holes.
TEST(HostileFixtures, HugeValuesAreDeclaredAndTakeNoSpace)
{
    const Phantom p = small();
    struct Case {
        const char* name;
        DcmTagKey tag;
        bool inLutItem;
    };
    const Case cases[] = {
        {"overlay in bit 15 of 1.5 GiB of frames", DCM_PixelData, false},
        {"Overlay Data of 1.5 GiB for 64 x 64", DcmTagKey(0x6002, 0x3000), false},
        {"LUT Data of 1.5 GiB for 4096 entries", DCM_LUTData, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const HostileFile& h : hostileFiles())
            if (std::string(h.name) == c.name) h.write(dir / "f.dcm", p, 0);
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile((dir / "f.dcm").c_str()).good());
        DcmItem* item = file.getDataset();
        if (c.inLutItem) {
            ASSERT_TRUE(item->findAndGetSequenceItem(DCM_ModalityLUTSequence, item, 0).good());
        }
        DcmElement* e = nullptr;
        ASSERT_TRUE(item->findAndGetElement(c.tag, e).good());
        EXPECT_GE(e->getLengthField(), kHugeValueBytes - uint32_t(p.rows * p.cols * 2));
        EXPECT_LE(e->getLengthField(), kHugeValueBytes);
        EXPECT_GT(fileSize(dir / "f.dcm"), long(kHugeValueBytes));
        EXPECT_LT(storedBytes(dir / "f.dcm"), uint64_t(16) << 20);
    }
}
