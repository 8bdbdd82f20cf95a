// The volume column: window and level, denoising rows, the sphere view and
// the series buttons with the re-read of another series.
#include <GL/freeglut.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "meshfiles_fixtures.h"
#include "mess_box.h"
#include "options.h"
#include "panel_fixture.h"

namespace {

// The caption as the stream writes it: text, then the number in the general
// format with `digits` digits right-aligned in `width`.
std::string caption(const char* text, double v, int digits, int width)
{
    // setprecision without a fixed flag gives the general format, so digits counts significant
    // digits; setw right-aligns only the number, since it applies to the next output alone.
    std::ostringstream os;
    os << text << std::setprecision(digits) << std::setw(width) << v;
    return os.str();
}

// Integer captions take only the width, e.g. "kernel size: " with width 6.
std::string caption(const char* text, int v, int width)
{
    std::ostringstream os;
    os << text << std::setw(width) << v;
    return os.str();
}

// Reuses the panel fixture unchanged.
class VolumeColumn : public PanelTest {};

TEST_F(VolumeColumn, WithoutAVolumeTheCornerHoldsAnEmptyFrame)
{
    EXPECT_FALSE(panel->findPrefix("Window : "));
    EXPECT_FALSE(panel->shows("Denoise KNN"));
    // The column's frame is drawn at the top-right corner with nothing in it.
    bool found = false;
    for (const PaintCall& c : painter.callsOf(PaintOp::Frame))
        if (c.r.w == 0 && c.r.h == 0 && c.r.x == 1024 - 30) found = true;
    EXPECT_TRUE(found);
}

TEST_F(VolumeColumn, WindowAndLevelButtonsExpandSlidersThatStoreTruncatedValues)
{
    withVolume(blockVolume());
    EXPECT_TRUE(panel->shows("Window : 1000"));
    EXPECT_TRUE(panel->shows("Level : -450"));
    EXPECT_FALSE(sliderAfter("Window : 1000"));
    // The column is right-aligned at the top-right corner.
    const PaintCall* window = panel->find("Window : 1000");
    // The right-aligned column ends at least 25 pixels before the window's right edge.
    EXPECT_LE(window->r.x + window->r.w, 1024 - 25);

    const int redisplays = callLog().redisplays;
    panel->click("Window : 1000");
    EXPECT_TRUE(v().showWindowSlider);
    EXPECT_EQ(callLog().redisplays, redisplays) << "expanding requests no redraw";
    const PaintCall* slider = sliderAfter("Window : 1000");
    ASSERT_TRUE(slider);
    // A negative value with a fraction: truncated toward zero.
    int offset = 0;
    float value = 0;
    for (int d = 1; d < slider->inner.w / 2; ++d) {
        // The rail spans -2000 to 2000; the search stays in the left half so the value is
        // negative, and takes the first one whose fraction exceeds one half, e.g. -1234.7.
        value = -2000.0f + (static_cast<float>(d) / slider->inner.w) * 4000.0f;
        if (std::ceil(value) - value > 0.5f) {
            offset = d;
            break;
        }
    }
    ASSERT_GT(offset, 0);
    dragSlider(*slider, offset);
    // Truncation toward zero keeps the ceiling of a negative value: -1234.7 becomes -1234, where
    // rounding would give -1235.
    EXPECT_EQ(v().imageSt->window, static_cast<int>(std::ceil(value))) << value;

    panel->click("Level : -450");
    EXPECT_TRUE(v().showLevelSlider);
    const PaintCall* level = sliderAfter("Level : -450");
    ASSERT_TRUE(level);
    // Dragging 40 pixels past the right end clamps the level to its maximum, 3000.
    dragSlider(*level, level->inner.w + 40);
    EXPECT_EQ(v().imageSt->level, 3000);
    // The caption now reads the new level, and clicking it folds the slider away.
    panel->click("Level : 3000");
    EXPECT_FALSE(v().showLevelSlider);
}

TEST_F(VolumeColumn, DenoiseRowsShowTheirValuesInTheirFormats)
{
    withVolume(blockVolume());
    ImageStorage& image = *v().imageSt;
    EXPECT_FALSE(panel->findPrefix("noise factor: "));
    panel->click("Denoise KNN");
    EXPECT_TRUE(image.knnOn);
    // The noise label shows the logarithm of the factor.
    const std::string knnNoise = caption("noise factor: ", std::log(image.knnNoise), 3, 6);
    EXPECT_EQ(knnNoise, "noise factor:  -7.63");
    const PaintCall* noise = panel->find(knnNoise);
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->style, 1);
    EXPECT_TRUE(panel->shows(caption("kernel size: ", image.knnRadius, 6)));
    // "noise" must appear nowhere in the pass while optLog is off.
    EXPECT_FALSE(panel->shows("noise")) << "the residual check only with -v";
    EXPECT_FALSE(panel->findPrefix(" WEIGHT_THRESHOLD : "));

    // The noise slider works on the logarithm: its right end is 0.05.
    dragSlider(*sliderAfter(knnNoise), noise->r.w + 300);
    EXPECT_NEAR(image.knnNoise, 0.05f, 1e-6);
    // The kernel size is stored whole.
    const PaintCall* kernel = sliderAfter(caption("kernel size: ", image.knnRadius, 6));
    ASSERT_TRUE(kernel);
    // One pixel short of three quarters of the rail stores the whole number 3.
    dragSlider(*kernel, kernel->inner.w * 3 / 4 - 1);
    EXPECT_EQ(image.knnRadius, 3);

    // With optLog on, the next pass adds the residual check and both thresholds.
    optLog = true;
    panel->pass();
    EXPECT_TRUE(panel->shows("noise"));
    EXPECT_TRUE(panel->shows(" WEIGHT_THRESHOLD :  0.245"));
    EXPECT_TRUE(panel->shows(" LERP_THRESHOLD :  0.761"));
    panel->click("noise");
    EXPECT_TRUE(image.knnShowResidual);

    panel->click("Denoise WLT");
    EXPECT_TRUE(image.waveletOn);
    const std::string waveletNoise = caption("noise factor: ", std::log(image.waveletFactor), 3, 6);
    EXPECT_EQ(waveletNoise, "noise factor:   4.87");
    EXPECT_TRUE(panel->shows(waveletNoise));
    EXPECT_TRUE(panel->shows("low:      0"));
    EXPECT_TRUE(panel->shows("level:      3"));
    // Dragging left of the rail stores the lower end of the wavelet factor, 20.
    dragSlider(*sliderAfter(waveletNoise), -30);
    EXPECT_NEAR(image.waveletFactor, 20.0f, 1e-3);
    // Far past the right end the level count clamps to 9.
    dragSlider(*sliderAfter("level:      3"), 1000);
    EXPECT_EQ(image.waveletLevels, 9);
}

TEST_F(VolumeColumn, ImageChecksBindTheirSwitches)
{
    withVolume(blockVolume());
    panel->click("View Image");
    EXPECT_FALSE(v().imageSt->show2D);
    panel->click("Im/Mesh");
    EXPECT_TRUE(v().imageInFront);
}

TEST_F(VolumeColumn, SlicedStartsTheSphereViewAndShowsItsRows)
{
    withVolume(blockVolume());
    ImageStorage& image = *v().imageSt;
    EXPECT_FALSE(panel->findPrefix("Slice radius : "));
    panel->click("Sliced");
    // The click builds the texture in the same step, and the sphere rows appear in that click's
    // pass.
    EXPECT_TRUE(image.isTextureValid());
    // The rows appear in the pass of the click.
    const std::string radius = caption("Slice radius : ", image.getRadius(), 3, 6);
    EXPECT_EQ(radius, "Slice radius :     10") << "the radius itself, not its logarithm";
    EXPECT_TRUE(panel->shows(radius));
    EXPECT_TRUE(panel->shows("Slice Blend :      0"));
    EXPECT_TRUE(panel->shows("axial\nslice\nmaxp\nminp\nrend"));

    // The index of the picked row becomes sphereMode.
    panel->clickListRow(2, 1);
    EXPECT_EQ(v().sphereMode, 2);
    dragSlider(*sliderAfter(radius), 1000);
    // The radius slider is linear, and its right end is 175.
    EXPECT_NEAR(image.getRadius(), 175.0f, 1e-3);
    dragSlider(*sliderAfter("Slice Blend :      0"), 1000);
    EXPECT_FLOAT_EQ(image.alpha, 1.0f);

    panel->click("Sliced");
    // A second click releases the texture and the sphere rows disappear.
    EXPECT_FALSE(image.isTextureValid());
    EXPECT_FALSE(panel->findPrefix("Slice radius : "));
    EXPECT_FALSE(panel->shows("axial\nslice\nmaxp\nminp\nrend"));
}

TEST_F(VolumeColumn, SeriesButtonsMarkTheShownSeries)
{
    TestSeries s = blockVolume();
    s.entries = 2;
    loadVolume(s);
    // Series numbers and image counts are written into the series header, so the captions show
    // them: a mark column, the number and the count, each right-aligned.
    cNameSpaceArray& list = v().imageSt->seriesInfo["seriesArrayHeader"].rNsa();
    list[0]["SeriesNumber"].rInt() = 7;
    list[0]["images"].rInt() = 12;
    list[1]["SeriesNumber"].rInt() = 9;
    list[1]["images"].rInt() = 4;
    panel->pass();
    ASSERT_EQ(v().imageSt->entries, 2);
    const PaintCall* title = panel->find("Dicom entries");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->style, 0);
    const PaintCall* first = panel->find(">     7    12");
    const PaintCall* second = panel->find("      9     4");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Window y grows upward, so the second series' button is drawn below the first.
    EXPECT_LT(second->r.y, first->r.y);

    // The shown series' button does nothing.
    panel->click(">     7    12");
    // The shown series (entry 1) is not read again: no wait cursor is set and the entry stays.
    EXPECT_TRUE(callLog().cursors.empty());
    EXPECT_EQ(v().imageSt->entry, 1);

    // A single series: no frame.
    v().imageSt->entries = 1;
    panel->pass();
    EXPECT_FALSE(panel->shows("Dicom entries"));
}

TEST_F(VolumeColumn, AnotherSeriesIsReadAgainFromTheDirectory)
{
    dicomfx::TempDir dir;
    dicomfx::Phantom one;
    one.seriesNumber = 4;
    one.slices = 8;
    // Two series in one directory, different in number, slice count, file prefix and z origin.
    dicomfx::Phantom two = one;
    two.seriesNumber = 5;
    two.slices = 5;
    two.namePrefix = "two";
    two.origin[2] = 100;
    dicomfx::writePhantomSeries(dir.path(), one);
    dicomfx::writePhantomSeries(dir.path(), two);

    // Captures standard output so the read's messages stay out of the test log.
    CapturedStream out(std::cout);
    // optInput is the directory the re-read goes back to.
    optInput = dir.path();
    v().imageSt = std::make_unique<ImageStorage>();
    v().imageSt->reject = true;
    v().imageSt->dicomRead(dir.path().c_str(), nullptr, false);
    ImageStorage& image = *v().imageSt;
    ASSERT_EQ(image.entries, 2);
    loadSquares({{{0, 0, 0}, 4.0f}});
    v().markers[0] = {1, 2, 3};
    panel->pass();
    ASSERT_TRUE(panel->shows(">     4     8"));
    ASSERT_TRUE(panel->shows("      5     5"));

    panel->click("      5     5");
    // Entry 2 is series 5 with its 5 slices.
    EXPECT_EQ(image.entry, 2);
    EXPECT_EQ(image.sliceCount(), 5);
    EXPECT_FALSE(store().root.exists("meshes") && store().root["meshes"].rNsa().size() > 0)
        << "the meshes of the old series are dropped";
    EXPECT_FALSE(messBox);
    // A wait cursor is set for the read, then put back to the inherited cursor.
    EXPECT_EQ(callLog().cursors, (std::vector<int>{GLUT_CURSOR_WAIT, GLUT_CURSOR_INHERIT}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v().center[i], image.volumeCenter[i]);
        EXPECT_FLOAT_EQ(image.cursorWorld[i], image.volumeCenter[i]);
    }
    // After the re-read the view centre, the volume cursor and the current point all move to the
    // new volume centre.
    EXPECT_FLOAT_EQ(v().markers[0].z, image.volumeCenter[2]);
    EXPECT_TRUE(panel->shows("      4     8"));
    // The ">" mark moves to the series now shown.
    EXPECT_TRUE(panel->shows(">     5     5"));
}

TEST_F(VolumeColumn, AFailedReReadIsDroppedAndTheStepsAfterItRun)
{
    dicomfx::TempDir dir;
    dicomfx::Phantom one;
    dicomfx::Phantom two = one;
    two.seriesNumber = 2;
    two.namePrefix = "two";
    dicomfx::writePhantomSeries(dir.path(), one);
    dicomfx::writePhantomSeries(dir.path(), two);
    CapturedStream out(std::cout);
    v().imageSt = std::make_unique<ImageStorage>();
    v().imageSt->dicomRead(dir.path().c_str(), nullptr, false);
    panel->pass();
    // The files are gone by the time of the click.
    optInput = dir.path();
    // Every file is deleted, so reading series 2 from optInput fails.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    v().markers[0] = {1, 2, 3};
    panel->click("      2    12");
    // The failure raises no message box, the cursor is still restored, and the point still moves
    // to the volume centre.
    EXPECT_FALSE(messBox);
    EXPECT_EQ(callLog().cursors.back(), GLUT_CURSOR_INHERIT);
    EXPECT_FLOAT_EQ(v().markers[0].x, v().imageSt->volumeCenter[0]);
}

}  // namespace
