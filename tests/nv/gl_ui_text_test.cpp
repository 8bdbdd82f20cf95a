// The painter's text against GLUT's own bitmap drawing: every printable
// character, several colours, odd positions up to and past the window's
// edges, text wider than its rect, the caret and the combo overlay come out
// pixel for pixel as glutBitmapCharacter draws them, through the frame batch
// and through the glyph display lists; a narrow line edit draws the end of
// its text.
#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gl_ui_shapes.h"
#include "gl_ui_test_window.h"
#include "glut_text_end.h"
#include "png_write.h"
#include "ui_context.h"

namespace {

using nv::Rect;

constexpr int kW = 400;
constexpr int kH = 300;

struct TextCase {
    int x, y;  // origin of the text rect
    int lines;
    float color[4];
    const char* text;
};

const TextCase kCases[] = {
    {10, 270, 1, {1, 1, 1, 1}, " !\"#$%&'()*+,-./0123456789:;<=>?"},
    {11, 250, 1, {1, 0.2f, 0.1f, 1}, "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"},
    {13, 231, 1, {0.3f, 0.9f, 0.5f, 1}, "`abcdefghijklmnopqrstuvwxyz{|}~"},
    {237, 200, 3, {1, 0.9f, 0.2f, 1}, "Three lines,\n\nthe middle one empty"},
    {231, 150, 1, {0.5f, 0.7f, 1, 0.5f}, "Half transparent Wavy jig"},
    {17, 120, 1, {1, 1, 1, 1}, "a\x80\xff" "b\tc\x01 bytes"},
    {-1, 100, 1, {1, 1, 1, 1}, "left edge"},          // raster x 0: drawn
    {-2, 80, 1, {1, 1, 1, 1}, "past the left edge"},  // raster x -1: nothing
    {kW - 30, 60, 1, {1, 1, 1, 1}, "runs off the right"},
    {150, kH - 4, 1, {1, 1, 1, 1}, "top gjpqy"},  // raster y at the top edge: descenders show
    {250, kH - 3, 1, {1, 1, 1, 1}, "over the top"},
    {150, -4, 1, {1, 1, 1, 1}, "bottom edge"},  // raster y 0
    {250, -5, 1, {1, 1, 1, 1}, "under the bottom"},
    {151, 20, 2, {0.9f, 0.4f, 0.9f, 1}, "two\nlines"},
};

// A button too narrow for its caption, a line edit with its caret, and an
// open combo list over both.
const Rect kButton{60, 30, 40, 22};
const Rect kButtonText{3, 3, 34, 16};
const char* const kCaption = "A caption wider than its button";
const Rect kEdit{60, 150, 106, 22};
const Rect kEditText{3, 3, 100, 16};
const char* const kEdited = "edit me";
constexpr int kCaret = 3;
const char* kOptions[] = {"First option", "Second gjy", "Third"};
const Rect kList{120, 10, 100, 63};
const Rect kItem{3, 3, 94, 19};
const Rect kItemText{3, 3, 88, 16};

class TextPixels : public testing::Test {
protected:
    void SetUp() override { testWindowSize(kW, kH); }

    void clear()
    {
        glClearColor(0.2f, 0.25f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    template <class Draw> void frame(Draw draw)
    {
        painter.begin(Rect{0, 0, kW, kH});
        draw();
        painter.end();
    }

    // Every case, the button, the line edit and the combo list (opened
    // first, drawn last) through the painter.
    std::vector<unsigned char> painted(bool withList)
    {
        clear();
        const std::vector<float> text(painter.colorTable[nv::kTextColor], painter.colorTable[nv::kTextColor] + 4);
        frame([&] {
            if (withList) painter.drawComboOptions(kList, 3, kOptions, kItem, kItemText, 1, 2, false, true, 0);
            painter.drawButton(kButton, kCaption, kButtonText, false, false, false, 0);
            for (const TextCase& c : kCases) {
                std::copy(c.color, c.color + 4, painter.colorTable[nv::kTextColor]);
                painter.drawLabel(Rect{c.x, c.y, 0, 0}, c.text, Rect{0, 0, 0, 0}, c.lines, false, 0);
            }
            std::copy(text.begin(), text.end(), painter.colorTable[nv::kTextColor]);
            painter.drawLineEdit(kEdit, kEdited, nv::TextSpan{0, 7}, kEditText, kCaret, true, false, 0);
        });
        return readPixels(0, 0, kW, kH);
    }

    // The same with the text drawn by glutBitmapCharacter at (x + 1, y + 4),
    // the shapes by the painter before and after it.
    std::vector<unsigned char> reference(bool withList)
    {
        clear();
        const char* noOptions[] = {"", "", ""};
        frame([&] { painter.drawButton(kButton, "", kButtonText, false, false, false, 0); });
        frame([&] {
            bitmapText(kButton.x + kButtonText.x, kButton.y + kButtonText.y, 1, painter.colorTable[nv::kTextColor],
                       kCaption);
            for (const TextCase& c : kCases) bitmapText(c.x, c.y, c.lines, c.color, c.text);
        });
        frame([&] { painter.drawLineEdit(kEdit, "", nv::TextSpan{}, kEditText, -1, true, false, 0); });
        frame([&] {
            bitmapText(kEdit.x + kEditText.x, kEdit.y + kEditText.y, 1, painter.colorTable[nv::kTextColor], kEdited);
        });
        frame([&] {
            const Rect r{kEdit.x + kEditText.x + painter.caretOffset(kEdited, kCaret), kEdit.y + kEditText.y, 2,
                         kEditText.h};
            nv::drawFlatRect(painter, r, nv::kBorderColor, nv::kBorderColor);
        });
        if (!withList) return readPixels(0, 0, kW, kH);
        frame([&] { painter.drawListBox(kList, 3, noOptions, kItem, kItemText, 1, 2, 0); });
        frame([&] {
            for (int i = 0; i < 3; ++i)
                bitmapText(kList.x + kItem.x + kItemText.x, kList.y + kList.h - kItem.y - (i + 1) * kItem.h + kItemText.y,
                           1, painter.colorTable[nv::kTextColor], kOptions[i]);
        });
        return readPixels(0, 0, kW, kH);
    }

    static void bitmapText(int x, int y, int lines, const float color[4], const char* text)
    {
        glColor4fv(color);
        int line = 0;
        glRasterPos2i(x + 1, y + 4 + (lines - 1) * 16);
        for (const char* p = text; *p; ++p) {
            if (*p == '\n' && lines > 1) {
                ++line;
                glRasterPos2i(x + 1, y + 4 + (lines - 1 - line) * 16);
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 128) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, c);
        }
    }

    static void expectSamePixels(const std::vector<unsigned char>& got, const std::vector<unsigned char>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        int differing = 0;
        std::string first;
        for (size_t i = 0; i < got.size(); i += 3) {
            if (got[i] == want[i] && got[i + 1] == want[i + 1] && got[i + 2] == want[i + 2]) continue;
            if (differing++ == 0) {
                const size_t pixel = i / 3;
                first = "(" + std::to_string(pixel % kW) + ", " + std::to_string(pixel / kW) + ")";
            }
        }
        EXPECT_EQ(differing, 0) << "first differing pixel at " << first;
    }

    static int lit(const std::vector<unsigned char>& px)
    {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 3)
            if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200) ++n;
        return n;
    }

    nv::GLUIPainter painter;
};

TEST_F(TextPixels, BatchedTextIsGlutsBitmapText)
{
    const std::vector<unsigned char> want = reference(true);
    ASSERT_TRUE(painter.batch.active());
    const std::vector<unsigned char> got = painted(true);
    EXPECT_TRUE(writePng(std::string(VOLMESH_SCREENSHOT_DIR) + "/toolkit_text.png", kW, kH, got));
    EXPECT_GT(lit(got), 1000);
    expectSamePixels(got, want);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without the overlay: under Mesa, bitmaps drawn after the overlay list was
// recorded can still be waiting in the driver when the list replays, and
// come out over it.
TEST_F(TextPixels, GlyphListsDrawTheSameText)
{
    painter.batch.enabled = false;
    const std::vector<unsigned char> want = reference(false);
    expectSamePixels(painted(false), want);
}

TEST_F(TextPixels, TextAgainAfterTheAtlasFilledUpIsTheSame)
{
    const std::vector<unsigned char> want = reference(true);
    // Enough distinct runs to fill the text atlas several times over.
    frame([&] {
        char text[48];
        for (int i = 0; i < 3000; ++i) {
            std::snprintf(text, sizeof text, "filler %d: WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", i);
            painter.drawLabel(Rect{0, 0, 0, 0}, text, Rect{0, 0, 0, 0}, 1, false, 0);
        }
    });
    expectSamePixels(painted(true), want);
}

// A line edit narrower than its text draws the end of the text, whole
// characters only, pixel for pixel as GLUT draws that end alone.
TEST_F(TextPixels, ANarrowLineEditDrawsTheEndOfItsText)
{
    const std::string text = "/home/someone/studies/a rather long folder name/series 1";
    const Rect textRect{3, 3, 100, 16};
    const size_t first = fittingEndStart(text, textRect.w);
    ASSERT_GT(first, 0u);
    const std::string end = text.substr(first);

    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    int count = 0;
    nv::UIContext ui(painter);
    ui.reshape(kW, kH);
    clear();
    ui.begin();
    ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{kEdit.x - 5, kEdit.y - 5, 0, 0});
    ui.lineEdit(Rect{0, 0, kEdit.w, 0}, buffer, 79, &count);
    ui.endGroup();
    ui.end();
    const std::vector<unsigned char> got = readPixels(0, 0, kW, kH);

    clear();
    frame([&] { painter.drawLineEdit(kEdit, "", nv::TextSpan{}, textRect, -1, false, false, 0); });
    frame([&] {
        bitmapText(kEdit.x + textRect.x, kEdit.y + textRect.y, 1, painter.colorTable[nv::kTextColor], end.c_str());
    });
    EXPECT_GT(lit(got), 100);
    expectSamePixels(got, readPixels(0, 0, kW, kH));
}

}  // namespace
