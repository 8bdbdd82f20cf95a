// Legal but unusual DICOM files given to the real program: "-in DIR -out FILE",
// with the strict checks and without, writes the series file, whose first
// slice holds DCMTK's own samples of the first file's frame 0 (of the same
// frame in one fragment, for a frame in small fragments), in bounded memory.
#include <filesystem>

#include "array_samples.h"
#include "dicom_reference.h"
#include "dicom_structure_files.h"
#include "dicom_unusual.h"
#include "e2e_fixture.h"
#include "gpu_test_window.h"
#include "image_storage.h"

namespace {

// The grey kinds: the program reads no colour images.
std::vector<dicomfx::UnusualFile> greyFiles()
{
    std::vector<dicomfx::UnusualFile> grey;
    for (dicomfx::UnusualFile& u : dicomfx::unusualFiles())
        if (u.grey) grey.push_back(std::move(u));
    return grey;
}

std::vector<uint16_t> firstSlice(const std::string& seriesFile)
{
    testGpuContext();
    ImageStorage image;
    image.readDump(seriesFile.c_str());
    if (image.sliceCount() != 2) return {};
    return samplesOf(image.images[0]["data"].rCa());
}

class UnusualInput : public ProgramRun, public ::testing::WithParamInterface<size_t> {
protected:
    // "-in DIR -out FILE", with "-r 0" unless strict; FILE removed first.
    std::unique_ptr<ChildProcess> startRead(const std::string& dir, const std::string& file, bool strict)
    {
        std::filesystem::remove(file);
        std::vector<std::string> args{"-in", dir, "-out", file};
        if (!strict) args.insert(args.end(), {"-r", "0"});
        return start(args);
    }
};

// A series of two: the file and a second name for it (a one-slice series is
// dropped by the strict checks).
TEST_P(UnusualInput, TheSeriesFileIsWritten)
{
    const dicomfx::UnusualFile kind = greyFiles()[GetParam()];
    const std::string dir = work / "series";
    std::filesystem::create_directories(dir);
    kind.write(dir + "/a.dcm");
    std::filesystem::create_hard_link(dir + "/a.dcm", dir + "/b.dcm");
    const std::vector<uint16_t> reference = dicomfx::referenceFrame0(kind, dir + "/a.dcm", true);
    ASSERT_FALSE(reference.empty());
    const dicomfx::ImageHeader header = dicomfx::imageHeaderOf(dir + "/a.dcm");
    const bool square = header.rows == header.cols;

    for (const bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict" : "-r 0");
        const std::string file = work / "series.vms";
        auto app = startRead(dir, file, strict);
        // The strict checks take square slices only.
        if (strict && !square) {
            ASSERT_TRUE(windowUp()) << app->err();
            quit(*app);
            EXPECT_FALSE(std::filesystem::exists(file));
        } else {
            EXPECT_EQ(app->waitExit(kStartSeconds), std::optional<int>(0)) << app->err();
            EXPECT_TRUE(firstSlice(file) == reference);
        }
        EXPECT_EQ(app->out().find("image->getStatus() != EIS_Normal"), std::string::npos);
        EXPECT_LT(app->peakKb(), kPeakKb);
    }
}

// Eight JPEG-LS slices with a private value of 250 MiB each: read within the
// allowance of the header pass, none of the private values loaded.
TEST_F(UnusualInput, SlicesWithLargePrivateValuesAreReadInBoundedMemory)
{
    const std::string dir = work / "private";
    dicomfx::Phantom p = dicomfx::withSize(dicomfx::Phantom(), 64, 64);
    p.codec = dicomfx::Codec::JpegLsLossless;
    const std::vector<std::string> paths = dicomfx::writeLargePrivateValueSeries(dir, p);
    const std::vector<uint16_t> reference = dicomfx::dcmtkFrame0(paths.front());
    for (const bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict" : "-r 0");
        const std::string file = work / "series.vms";
        auto app = startRead(dir, file, strict);
        EXPECT_EQ(app->waitExit(kStartSeconds), std::optional<int>(0)) << app->err();
        testGpuContext();
        ImageStorage image;
        image.readDump(file.c_str());
        ASSERT_EQ(image.sliceCount(), dicomfx::kLargePrivateSlices);
        EXPECT_TRUE(samplesOf(image.images[0]["data"].rCa()) == reference);
        EXPECT_LT(app->peakKb(), kPeakKb);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnusualInput, ::testing::Range<size_t>(0, greyFiles().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testNameOf(greyFiles()[info.param].name);
                         });

}  // namespace
