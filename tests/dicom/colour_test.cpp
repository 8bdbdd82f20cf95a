// With DCMTK's colour module loaded, colour files decode to three planes
// instead of samples: the reader must not take them for a grey slice.
#include <gtest/gtest.h>

#include <vector>

#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include "dicom_test_util.h"
#include "slice_decoder.h"
#include "step_factories.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// An 8-bit RGB slice in place of the phantom's grey one.
Mutation toColour(int rows, int cols)
{
    return [rows, cols](DcmDataset& ds) {
        std::vector<Uint8> rgb(static_cast<size_t>(rows * cols * 3), 200);
        ds.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
        ds.putAndInsertUint16(DCM_BitsAllocated, 8);
        ds.putAndInsertUint16(DCM_BitsStored, 8);
        ds.putAndInsertUint16(DCM_HighBit, 7);
        ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds.findAndDeleteElement(DCM_RescaleSlope);
        ds.findAndDeleteElement(DCM_RescaleIntercept);
        ds.putAndInsertUint8Array(DCM_PixelData, rgb.data(), static_cast<unsigned long>(rgb.size()));
    };
}
}  // namespace

TEST(DicomColour, ColourSliceIsUndecodable)
{
    Phantom p;
    p.rows = p.cols = 64;
    p.slices = 3;
    TempDir dir;
    writePhantomSeries(dir.path(), p);
    const std::string colour = dir / sliceFileName(p, 1);
    writeSlice(colour, p, 1, toColour(p.rows, p.cols));
    {
        DicomImage check(colour.c_str(), 0UL, 0UL, 0UL);
        ASSERT_EQ(check.getStatus(), EIS_Normal);  // the colour module is in
    }
    EXPECT_FALSE(decodeSlice(colour)->ok);

    CollectSink sink;
    testing::internal::CaptureStdout();
    cChain* reader = create_dicom1();
    reader->setNext(&sink);
    varRef req = request(dir.path());
    std::string error;
    try {
        reader->process(req);
    } catch (const char* text) {
        error = text;
    }
    delete reader;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "[data] not found");
    EXPECT_EQ(sink.types(), (std::vector<int>{STEP_HEAD, STEP_DATA}));
    EXPECT_NE(out.find("image->getStatus() != EIS_Normal\n"), std::string::npos);
}
