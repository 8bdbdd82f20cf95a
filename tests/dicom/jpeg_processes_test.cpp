// Every JPEG process DCMTK's encoders write, at each of their precisions,
// under every JPEG syntax: DCMTK's JPEG decoders hand any stream to the IJG
// library whatever process the syntax names, picking its 8-, 12- or 16-bit
// build by the syntax and the stream's precision. DicomImage, as the program
// uses it, is the oracle: the check takes a file exactly when DicomImage
// gives the samples of the same stream under its own syntax.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "slice_decoder.h"
#include "sound_pixel_data.h"

using namespace dicomfx;

namespace {
bool checkTakes(const std::string& path)
{
    DcmFileFormat header;
    return loadSliceHeader(path, header) && soundPixelData(*header.getDataset());
}
}  // namespace

TEST(JpegProcesses, TheCheckTakesEveryStreamThatDicomImageReadsUnderTheSyntax)
{
    TempDir dir;
    int taken = 0, combinations = 0;
    for (const JpegStreamKind& kind : jpegStreamKinds()) {
        const std::string own = dir / "own.dcm";
        writeJpegStream(own, kind);
        const std::vector<uint16_t> samples = dcmtkFrame0(own, true);
        ASSERT_FALSE(samples.empty()) << kind.name;
        const std::vector<uint16_t> lossless = jpegStreamFrame(kind);
        if (!lossless.empty()) {
            EXPECT_TRUE(samples == lossless) << kind.name;
        }
        for (E_TransferSyntax syntax : jpegSyntaxes()) {
            SCOPED_TRACE(std::string(kind.name) + " under " + DcmXfer(syntax).getXferName());
            const std::string path = dir / "under.dcm";
            writeJpegStreamAs(path, kind, syntax);
            const bool oracle = dcmtkFrame0(path, true) == samples;
            EXPECT_EQ(checkTakes(path), oracle);
            if (oracle) {
                EXPECT_TRUE(samplesOf(decodeSlice(path)->data) == samples);
                ++taken;
            }
            ++combinations;
        }
    }
    // Each stream under its own syntax at least; the baseline syntax reads
    // 8-bit streams only.
    EXPECT_GT(taken, int(jpegStreamKinds().size()));
    EXPECT_LT(taken, combinations);
}
