// The hostile files are built as described: the bytes and header fields each
// one changes. What DCMTK does with them, with and without the pixel-data
// check, is in the pixel-data check's own tests; their headers are read as
// the reader reads them, after the walk over their structure.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_hostile.h"
#include "dicom_reference.h"
#include "jpeg_segments.h"
#include "slice_decoder.h"

using namespace dicomfx;

namespace {
Phantom small() { return withSize(Phantom(), 16, 16); }

struct HeaderFacts {
    bool indexed = false;
    bool strict = false;
};

// Whether the header names the phantom's series and a position; and whether
// the file also has the preamble, an axial orientation and square slices.
HeaderFacts headerFacts(const std::string& path, const Phantom& p)
{
    HeaderFacts facts;
    DcmFileFormat file;
    if (!loadSliceHeader(path, file)) return facts;
    DcmDataset* ds = file.getDataset();
    OFString series, expected, position, orientation;
    phantomSlice(p, 0)->getDataset()->findAndGetOFString(DCM_SeriesInstanceUID, expected);
    ds->findAndGetOFString(DCM_SeriesInstanceUID, series);
    facts.indexed = series == expected && ds->findAndGetOFStringArray(DCM_ImagePositionPatient, position).good();
    Uint16 rows = 0, cols = 0;
    ds->findAndGetUint16(DCM_Rows, rows);
    ds->findAndGetUint16(DCM_Columns, cols);
    ds->findAndGetOFStringArray(DCM_ImageOrientationPatient, orientation);
    facts.strict = facts.indexed && readFile(path).compare(128, 4, "DICM") == 0 && orientation == "1\\0\\0\\0\\1\\0" &&
                   rows == cols;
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
