// Draws the progress box in a real window and reads the pixels back.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "mess_box.h"
#include "window_size.h"
#include "x_display_wait.h"

namespace {
// One pixel as glReadPixels writes it with GL_RGB and GL_UNSIGNED_BYTE, three bytes per pixel.
struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

class MessDrawTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The window is made once per suite, and without a test display the suite stops here.
        ASSERT_NO_THROW(requireTestDisplay());
        int argc = 1;
        char name[] = "mess_draw_test";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        // Single-buffered, so that what the box drew (and "swapped") can be read back.
        glutInitDisplayMode(GLUT_SINGLE | GLUT_RGBA | GLUT_DEPTH);
        glutInitWindowPosition(0, 0);
        glutInitWindowSize(400, 300);
        glutCreateWindow("mess_draw_test");
        glutDisplayFunc([] {});
        // A few GLUT event rounds let the window appear and settle before the first read.
        for (int i = 0; i < 10; ++i) glutMainLoopEvent();
    }
    void SetUp() override
    {
        w = glutGet(GLUT_WINDOW_WIDTH);
        h = glutGet(GLUT_WINDOW_HEIGHT);
        // windowSize is set before MessInit, which takes the box size from it.
        windowSize = {w, h};
        MessInit();
    }
    void TearDown() override { MessDestroy(); }

    // One frame: a blue background, then the box drawn by a progress report.
    void drawFrame(const char* text, float progress)
    {
        messBox->text = text;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        MessProgress(progress);
        glFinish();
        // Rows are w * 3 bytes long. Alignment 1 stops GL from padding each row to four bytes,
        // which would overrun the vector whenever w * 3 is not a multiple of four.
        pixels.assign(static_cast<size_t>(w) * h, Rgb{});
        // The window is single-buffered, so the front buffer holds what MessProgress drew.
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Pixel at normalised device coordinates.
    Rgb at(float x, float y) const
    {
        // Maps [-1, 1) to [0, w) and [0, h), with rows counted up from the bottom as glReadPixels
        // returns them. For w = 400, x = -0.19 gives (0.81 / 2) * 400 = 162.
        const int px = static_cast<int>((x + 1) / 2 * w);
        const int py = static_cast<int>((y + 1) / 2 * h);
        return pixels[static_cast<size_t>(py) * w + px];
    }

    int w = 0, h = 0;
    std::vector<Rgb> pixels;
};
}  // namespace

TEST_F(MessDrawTest, BlackBoxInTheMiddleFifth)
{
    drawFrame("", 0.0f);
    // The box spans about -0.2 to 0.2 on both axes: points at 0.19 are black, and at 0.22 the blue
    // background shows. At progress 0 the bar row at y = -0.135 is still black.
    EXPECT_EQ(at(0.0f, 0.0f), kBlack);
    EXPECT_EQ(at(-0.19f, 0.19f), kBlack);
    EXPECT_EQ(at(0.19f, -0.19f), kBlack);
    EXPECT_EQ(at(-0.22f, 0.0f), kBlue);
    EXPECT_EQ(at(0.22f, 0.0f), kBlue);
    EXPECT_EQ(at(0.0f, 0.22f), kBlue);
    EXPECT_EQ(at(0.0f, -0.22f), kBlue);
    EXPECT_EQ(at(-0.1f, -0.135f), kBlack);  // empty bar
}

TEST_F(MessDrawTest, RedBarFollowsProgress)
{
    struct Case {
        float progress;
        float redUntil;  // right end of the bar
    };
    // The bar starts at the box's left edge, -0.2, and ends at -0.2 + 0.4 * progress. So 1.0 gives
    // 0.2, and 1.5 reaches 0.4, past the box's right side. Just after the end, the pixel is box
    // black or background blue.
    for (const Case& c : {Case{0.5f, 0.0f}, Case{1.0f, 0.2f}, Case{1.5f, 0.4f}}) {
        drawFrame("", c.progress);
        EXPECT_EQ(at(-0.19f, -0.135f), kRed) << c.progress;
        EXPECT_EQ(at(c.redUntil - 0.02f, -0.135f), kRed) << c.progress;
        const Rgb after = at(c.redUntil + 0.02f, -0.135f);
        EXPECT_TRUE(after == kBlack || after == kBlue) << c.progress;
        EXPECT_NE(at(-0.1f, -0.16f), kRed) << c.progress;  // bar is 0.03 high
        EXPECT_NE(at(-0.1f, -0.11f), kRed) << c.progress;
    }
}

TEST_F(MessDrawTest, TextIsWhiteAndCentred)
{
    // Finds the bounding box of every pure white pixel and compares it with GLUT's width for the
    // same string in Times Roman 24.
    drawFrame("Go Read Images", 0.5f);
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<size_t>(y) * w + x] == kWhite) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text drawn";
    const int textWidth = glutBitmapLength(GLUT_BITMAP_TIMES_ROMAN_24,
                                           reinterpret_cast<const unsigned char*>("Go Read Images"));
    EXPECT_NEAR(maxX - minX + 1, textWidth, 4);
    EXPECT_NEAR((minX + maxX + 1) / 2.0, w / 2.0, 3.0);
    // The baseline sits at NDC y = 0.1, which is 165 rows up in a 300-pixel-high window.
    const int baseline = static_cast<int>(1.1 / 2 * h);
    EXPECT_GE(minY, baseline - 6);  // descenders only a little below the baseline
    EXPECT_LE(maxY, baseline + 24);
}

TEST_F(MessDrawTest, TextSkippedBeforeTheFirstReshape)
{
    // A box made while windowSize is 0 by 0 draws no text, yet its black box still covers the
    // centre.
    windowSize = {0, 0};
    MessInit();
    drawFrame("Load Dicom!", 0.0f);
    for (const Rgb& p : pixels) ASSERT_NE(p, kWhite);
    EXPECT_EQ(at(0.0f, 0.0f), kBlack);
}
