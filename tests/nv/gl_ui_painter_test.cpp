// The GL painter in a real window: text measured with GLUT's Helvetica 12,
// the colours of every widget state, rounded corners, text and caret pixels,
// the combo overlay and the GL state bracket of a frame.
#include <GL/glut.h>

#include <string>
#include <vector>

#include "gl_ui_programs.h"
#include "gl_ui_shapes.h"
#include "gl_ui_test_window.h"
#include "gpu_util_gl.h"

namespace {

using nv::Rect;

// Sums GLUT's Helvetica 12 advance widths up to the first newline or the end of the string. It is
// the single-line measure the painter's results are compared against.
int helvetica(const char* s)
{
    int w = 0;
    for (; *s && *s != '\n'; ++s) w += glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, static_cast<unsigned char>(*s));
    return w;
}

using TextMeasure = GlWindow;

TEST_F(TextMeasure, WidthsAreGlutsHelvetica12)
{
    // A line measures two pixels more than its glyphs, so the empty string measures 2.
    EXPECT_EQ(painter.textLineWidth("Make Mesh"), 2 + helvetica("Make Mesh"));
    EXPECT_EQ(painter.textLineWidth(""), 2);
    int lines = 0;
    // textSize returns the width of the widest line, here the second, and reports the line count
    // through its reference argument.
    EXPECT_EQ(painter.textSize("ab\nWide second line", lines), 2 + helvetica("Wide second line"));
    EXPECT_EQ(lines, 2);
    // textLineWidth stops at the first newline, so only "ab" counts.
    EXPECT_EQ(painter.textLineWidth("ab\nWide second line"), 2 + helvetica("ab"));
    EXPECT_EQ(painter.fontHeight(), 16);
    EXPECT_EQ(painter.groupMargin(), 5);
    EXPECT_EQ(painter.widgetSpacing(), 5);
}

TEST_F(TextMeasure, CaretPositionsFollowTheGlyphCells)
{
    // Glyph cells start one pixel in: W covers offsets 1 to w0, and i covers w0 + 1 to w0 + w1. An
    // offset maps to the index of the cell it falls in, so offset w0 still gives 0.
    const char* text = "Wil";
    const int w0 = helvetica("W");
    const int w1 = helvetica("i");
    EXPECT_EQ(painter.charIndexAt(text, 0), 0);
    EXPECT_EQ(painter.charIndexAt(text, w0), 0);  // right edge of W is 1 + w0
    EXPECT_EQ(painter.charIndexAt(text, w0 + 1), 1);
    EXPECT_EQ(painter.charIndexAt(text, w0 + w1 + 1), 2);
    // Any offset past the last glyph gives the text length, 3.
    EXPECT_EQ(painter.charIndexAt(text, 500), 3);
    // caretOffset(n) is 1 plus the widths of the first n glyphs. An index past the end gives the
    // full line width, 2 plus the glyphs.
    EXPECT_EQ(painter.caretOffset(text, 0), 1);
    EXPECT_EQ(painter.caretOffset(text, 2), 1 + w0 + w1);
    EXPECT_EQ(painter.caretOffset(text, 3), 1 + helvetica(text));
    EXPECT_EQ(painter.caretOffset(text, 9), 2 + helvetica(text));
    // The caret before a character stands at that character's cell edge.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(painter.charIndexAt(text, painter.caretOffset(text, n)), n);
}

TEST_F(TextMeasure, DrawnTextStaysInsideItsMeasuredWidth)
{
    const Rect r{40, 100, 0, 0};
    const char* text = "HHHH";
    // drawLabel takes the widget rect and a text rect relative to it, so the text area starts at
    // (43, 103) and is 16 rows high.
    frame([&] { painter.drawLabel(r, text, Rect{3, 3, 0, 16}, 1, false, 0); });
    const int width = painter.textLineWidth(text);
    const std::vector<unsigned char> px = readPixels(0, 0, kWidth, kHeight);
    int lit = 0;
    int minX = kWidth;
    int maxX = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * kWidth + x) * 3];
            // Only pixels with all three channels at 250 or more count as text.
            if (p[0] < 250 || p[1] < 250 || p[2] < 250) continue;
            ++lit;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            // Every text pixel must lie within the 16 rows of the text rect.
            EXPECT_GE(y, r.y + 3);
            EXPECT_LT(y, r.y + 3 + 16);
        }
    }
    EXPECT_GT(lit, 4 * 8);  // four H with two stems each
    // Glyphs start one pixel into the text rect and end before its measured width.
    EXPECT_GE(minX, r.x + 3 + 1);
    EXPECT_LT(maxX, r.x + 3 + width);
}

TEST_F(TextMeasure, MultiLineLabelsDrawFromTheTopLineDown)
{
    // Three 16-pixel lines are drawn in a text rect only 32 high. With y upward, the first line is
    // drawn highest, in rows 32 to 48 above the text rect's bottom. The empty second line leaves
    // rows 16 to 32 dark, and the third line sits at the bottom.
    const Rect r{20, 50, 100, 2 * 16 + 6};
    frame([&] { painter.drawLabel(r, "HH\n\nH", Rect{3, 3, 94, 32}, 3, false, 0); });
    // Counts pixels with red at 250 or more in the first 40 columns of rows y0 up to y1.
    auto litRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = r.x; x < r.x + 40; ++x)
                if (readPixel(x, y)[0] >= 250) ++n;
        return n;
    };
    // Line 0 at y + 3 + 4 + 32, line 1 empty, line 2 at the bottom.
    EXPECT_GT(litRows(r.y + 3 + 32, r.y + 3 + 48), 0);
    EXPECT_EQ(litRows(r.y + 3 + 16, r.y + 3 + 32), 0);
    EXPECT_GT(litRows(r.y + 3, r.y + 3 + 16), 0);
}

// ------------------------------------------------------------------ colours

using WidgetColours = GlWindow;

// The button fill takes colour index hover + 2 * on, so the four states use indices 0 to 3. Each
// is compared with over() for that index on the clear colour.
TEST_F(WidgetColours, ButtonsFillWithHoverPlusTwiceOn)
{
    const Rect r{20, 20, 60, 22};
    for (int on = 0; on < 2; ++on) {
        for (int hover = 0; hover < 2; ++hover) {
            glClear(GL_COLOR_BUFFER_BIT);
            frame([&] { painter.drawButton(r, "", Rect{3, 3, 54, 16}, on, hover, false, 0); });
            // (50, 31) lies well inside the rect, which spans 20 to 80 by 20 to 42.
            expectNear(readPixel(50, 31), over(hover + 2 * on, clearColor()));
        }
    }
}

TEST_F(WidgetColours, CornersAreTransparentAndEdgesCarryTheBorder)
{
    const Rect r{20, 20, 60, 22};
    frame([&] { painter.drawButton(r, "", Rect{3, 3, 54, 16}, false, false, false, 0); });
    // Rounded corners leave the rect's corner pixels at the clear colour, within a tolerance of
    // 12.
    expectNear(readPixel(r.x, r.y), clearColor(), 12);
    expectNear(readPixel(r.x + r.w - 1, r.y + r.h - 1), clearColor(), 12);
    const Rgb fill = readPixel(r.x + 30, r.y + 11);
    const Rgb edge = readPixel(r.x, r.y + 11);
    // The left edge column is brighter in red than the middle by more than 40.
    EXPECT_GT(edge[0], fill[0] + 40);  // the white border shows at the edge
    // The border does not spill even one pixel left of the rect.
    expectNear(readPixel(r.x - 1, r.y + 11), clearColor(), 1);
}

TEST_F(WidgetColours, CheckAndRadioBoxesUseTheKnobColours)
{
    const Rect r{20, 20, 80, 22};
    const Rect box{5, 5, 12, 12};
    for (int on = 0; on < 2; ++on) {
        for (int hover = 0; hover < 2; ++hover) {
            glClear(GL_COLOR_BUFFER_BIT);
            frame([&] {
                painter.drawCheckButton(r, "", Rect{22, 3, 50, 16}, box, on, hover, false, 1);
                painter.drawRadioButton(Rect{r.x, 100, r.w, r.h}, "", Rect{22, 3, 50, 16}, box, on, hover, false, 0);
            });
            const Rgb background = over(hover, clearColor());
            // The knob uses index 8 + hover + 2 * on. In the check button it lies over a style-1
            // background of colour hover.
            expectNear(readPixel(r.x + 11, r.y + 11), over(8 + hover + 2 * on, background));
            expectNear(readPixel(r.x + 60, r.y + 11), background);  // style 1: a background
            expectNear(readPixel(r.x + 11, 100 + 11), over(8 + hover + 2 * on, clearColor()));
            // The radio button's style 0 draws no background, so the pixel beside its knob is
            // exactly the clear colour.
            expectNear(readPixel(r.x + 60, 100 + 11), clearColor(), 0);  // style 0: none
        }
    }
}

TEST_F(WidgetColours, SliderRailAndKnob)
{
    const Rect r{20, 60, 206, 22};
    for (int hover = 0; hover < 2; ++hover) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Value 0 puts the 16-pixel knob at the left end of the rail, so x + 8 hits the knob and x
        // + 150 hits the rail.
        frame([&] { painter.drawHorizontalSlider(r, Rect{0, 3, 190, 16}, 0.0f, Rect{0, 3, 16, 16}, hover, 0); });
        expectNear(readPixel(r.x + 150, r.y + 10), over(hover, clearColor()));
        // The knob is colour hover + 2, and the rail is colour hover.
        expectNear(readPixel(r.x + 8, r.y + 16), over(hover + 2, clearColor()));
        expectNear(readPixel(r.x + 150, r.y + 3), clearColor(), 0);  // the rail is 5 pixels high
    }
}

TEST_F(WidgetColours, ListBoxRowsShowSelectionOverHover)
{
    const char* options[] = {"", "", ""};
    const Rect r{20, 20, 100, 63};
    const Rect ri{3, 3, 94, 19};
    const Rect rt{3, 3, 88, 16};
    const Rgb box = over(0, clearColor());
    // Rows run from the top down. Row i is 19 pixels high, and the rows start 3 pixels below the
    // top, so row i's middle is at y + h - 3 - 19 * (i + 1) + 9. Row 0 is at 20 + 63 - 3 - 19 + 9
    // = 70.
    auto rowPixel = [&](int i) { return readPixel(r.x + 50, r.y + r.h - 3 - (i + 1) * 19 + 9); };
    // Row 1 is selected and row 2 hovered. Row 1 gets colour 2 over the box fill, row 2 gets
    // colour 0 over it, and row 0 shows only the box fill.
    frame([&] { painter.drawListBox(r, 3, options, ri, rt, 1, 2, 0); });
    expectNear(rowPixel(0), box);
    expectNear(rowPixel(1), over(2, box));
    expectNear(rowPixel(2), over(0, box));
    glClear(GL_COLOR_BUFFER_BIT);
    frame([&] { painter.drawListBox(r, 3, options, ri, rt, 1, 1, 0); });
    expectNear(rowPixel(1), over(2, box));  // selected and hovered: colour 2 only
}

TEST_F(WidgetColours, LineEditIsAlwaysInAHoverColourWithAWhiteCaret)
{
    const Rect r{20, 20, 106, 22};
    const Rect rt{3, 3, 100, 16};
    for (int down = 0; down < 2; ++down) {
        glClear(GL_COLOR_BUFFER_BIT);
        frame([&] { painter.drawLineEdit(r, "abc", nv::TextSpan{0, 3}, rt, 2, down, false, 0); });
        // The fill is index 1 + 2 * down, so it is always one of the hover colours, 1 or 3.
        expectNear(readPixel(r.x + 90, r.y + 11), over(1 + 2 * down, clearColor()));
        const int caretX = r.x + rt.x + painter.caretOffset("abc", 2);
        // The caret before character 2 is two pixels wide and pure white.
        for (int dx = 0; dx < 2; ++dx) expectNear(readPixel(caretX + dx, r.y + rt.y + 8), {255, 255, 255}, 0);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    // Caret index -1 draws no caret at all.
    frame([&] { painter.drawLineEdit(r, "abc", nv::TextSpan{0, 3}, rt, -1, true, false, 0); });
    const int caretX = r.x + rt.x + painter.caretOffset("abc", 2);
    EXPECT_LT(readPixel(caretX, r.y + rt.y + 1)[0], 250);  // no caret
}

TEST_F(WidgetColours, LabelBackgroundOnlyWithAPositiveStyle)
{
    const Rect r{20, 20, 60, 22};
    frame([&] {
        // Style 1 draws a colour 0 background. Style -1 draws none, leaving the clear colour.
        painter.drawLabel(r, "", Rect{3, 3, 54, 16}, 1, true, 1);
        painter.drawLabel(Rect{20, 100, 60, 22}, "", Rect{3, 3, 54, 16}, 1, true, -1);
    });
    expectNear(readPixel(r.x + 30, r.y + 11), over(0, clearColor()));
    expectNear(readPixel(r.x + 30, 100 + 11), clearColor(), 0);
}

TEST_F(WidgetColours, ComboAndPanelBackgroundsAndTheirSymbols)
{
    const char* options[] = {"one", "two"};
    const Rect r{20, 20, 60, 22};
    const Rect rt{3, 3, 35, 16};
    const Rect cell{41, 3, 16, 16};
    for (int hover = 0; hover < 2; ++hover) {
        glClear(GL_COLOR_BUFFER_BIT);
        frame([&] {
            // The combo box and the panel share the text rect and symbol cell, and both
            // backgrounds take colour hover.
            painter.drawComboBox(r, 2, options, rt, cell, 1, hover, false, 0);
            painter.drawPanel(Rect{20, 100, 60, 22}, "", rt, cell, hover, hover, false, 0);
        });
        expectNear(readPixel(r.x + 4, r.y + 4), over(hover, clearColor()));
        expectNear(readPixel(r.x + 4, 100 + 4), over(hover, clearColor()));
        // The symbols' white strokes inside their cells.
        auto brightest = [&](int y0) {
            int best = 0;
            for (int y = y0 + 3; y < y0 + 19; ++y)
                for (int x = r.x + 41; x < r.x + 57; ++x) best = std::max(best, readPixel(x, y)[0]);
            return best;
        };
        // Each symbol must put at least one bright stroke pixel inside its 16-pixel cell at x +
        // 41.
        EXPECT_GT(brightest(r.y), 200);
        EXPECT_GT(brightest(100), 200);
    }
}

TEST_F(WidgetColours, FramesDrawOnlyTheirBorder)
{
    const Rect r{40, 40, 100, 60};
    // The frame draws only a band outside its rect. There is nothing inside and nothing 2 pixels
    // out, a bright border 5 pixels out on the left and 4 beyond y + h, and nothing 7 pixels out.
    frame([&] { painter.drawFrame(r, 5, 0); });
    expectNear(readPixel(r.x + 50, r.y + 30), clearColor(), 0);
    expectNear(readPixel(r.x - 2, r.y + 30), clearColor(), 1);
    EXPECT_GT(readPixel(r.x - 5, r.y + 30)[0], 51 + 100);
    EXPECT_GT(readPixel(r.x + 50, r.y + r.h + 4)[0], 51 + 100);
    expectNear(readPixel(r.x - 7, r.y + 30), clearColor(), 1);
}

TEST_F(WidgetColours, SymbolsWithoutCallersDraw)
{
    frame([&] {
        // These shapes are called directly, with colour indices passed in.
        nv::drawCircle(painter, Rect{20, 20, 16, 16}, 10);
        nv::drawRoundedKnob(painter, Rect{60, 20, 20, 20}, 4, 4, true, false);
        nv::drawFlatRect(painter, Rect{100, 20, 10, 10}, 2, 16);
        // Index 32 is one of the all-zero table entries checked in ColourTableHoldsTheFamilies, so
        // nothing shows.
        nv::drawFlatRect(painter, Rect{120, 20, 10, 10}, 32, 16);
        nv::drawUpChevron(painter, Rect{140, 20, 16, 16}, 2, 0);
    });
    expectNear(readPixel(28, 28), over(10, clearColor()));
    expectNear(readPixel(20, 20), clearColor(), 6);  // outside the disc
    expectNear(readPixel(70, 30), over(9, clearColor()));
    expectNear(readPixel(105, 25), over(2, clearColor()));
    expectNear(readPixel(125, 25), clearColor(), 0);  // colour 32 shows nothing
    int best = 0;
    for (int y = 20; y < 36; ++y)
        for (int x = 140; x < 156; ++x) best = std::max(best, readPixel(x, y)[0]);
    EXPECT_GT(best, 200);
}

TEST_F(WidgetColours, RectOutlineUsesTheCurrentColour)
{
    frame([&] {
        glColor3f(1.0f, 0.0f, 0.0f);
        painter.drawRectOutline(Rect{20, 20, 40, 30});
    });
    // The bottom edge runs along y + 1: the row just below or above it.
    const Rgb a = readPixel(40, 20);
    const Rgb b = readPixel(40, 21);
    // Whichever of the two rows holds the edge must be exactly (255, 0, 0).
    expectNear(a[0] == 255 ? a : b, {255, 0, 0}, 0);
    // Only the outline is drawn, not the inside.
    expectNear(readPixel(40, 35), clearColor(), 0);
}

// ------------------------------------------------------------------ overlay

using Overlay = GlWindow;

TEST_F(Overlay, ComboOptionsAreDrawnOverLaterWidgets)
{
    const char* options[] = {"", ""};
    const Rect list{20, 20, 80, 44};
    const Rect ri{3, 3, 74, 19};
    const Rect rt{3, 3, 68, 16};
    frame([&] {
        // The options list is drawn before the button, yet the pixel shows colour 0 over the
        // button's colour 2, so the list is put on top when the frame ends.
        painter.drawComboOptions(list, 2, options, ri, rt, -1, -1, false, true, 0);
        painter.drawButton(Rect{10, 10, 120, 70}, "", Rect{3, 3, 114, 64}, true, false, false, 0);
    });
    // overlayList is back to 0 once the frame has ended.
    EXPECT_EQ(painter.overlayList, 0u);
    expectNear(readPixel(60, 40), over(0, over(2, clearColor())));
}

TEST_F(Overlay, ASecondListReplacesTheFirst)
{
    const char* options[] = {""};
    const Rect ri{3, 3, 74, 19};
    const Rect rt{3, 3, 68, 16};
    frame([&] {
        painter.drawComboOptions(Rect{20, 20, 80, 25}, 1, options, ri, rt, -1, -1, false, true, 0);
        painter.drawComboOptions(Rect{20, 120, 80, 25}, 1, options, ri, rt, -1, -1, false, true, 0);
    });
    // Only the last options list of a frame is shown, so the first list's place stays at the clear
    // colour.
    expectNear(readPixel(60, 32), clearColor(), 0);
    expectNear(readPixel(60, 132), over(0, clearColor()));
}

TEST_F(Overlay, BatchedOrNotTheListWithItsTextComesOutOnTop)
{
    const char* options[] = {"WWWWWW", "WWWWWW"};
    const Rect list{20, 20, 80, 44};
    for (bool batched : {true, false}) {
        // Both batch settings must produce the same picture.
        painter.batch.enabled = batched;
        glClear(GL_COLOR_BUFFER_BIT);
        frame([&] {
            painter.drawComboOptions(list, 2, options, Rect{3, 3, 74, 19}, Rect{3, 3, 68, 16}, -1, -1, false, true,
                                     0);
            painter.drawButton(Rect{10, 10, 120, 70}, "", Rect{3, 3, 114, 64}, true, false, false, 0);
        });
        EXPECT_EQ(painter.overlayList, 0u);
        expectNear(readPixel(90, 30), over(0, over(2, clearColor())));
        int white = 0;
        for (int y = list.y; y < list.y + list.h; ++y)
            for (int x = list.x; x < list.x + list.w; ++x)
                if (readPixel(x, y)[0] == 255) ++white;
        // Pixels with red at 255 inside the list show that its W labels also came out above the
        // button.
        EXPECT_GT(white, 40) << (batched ? "batched" : "unbatched");
    }
}

// ------------------------------------------------------------ frame bracket

using Bracket = GlWindow;

// Snapshot of the matrices, enables, masks, blend factors and program bound, as GL reports them,
// for comparing before and after a painter frame.
struct GlState {
    GLfloat modelview[16];
    GLfloat projection[16];
    GLint matrixMode;
    GLboolean blend, depthTest, stencilTest, depthMask;
    GLboolean colorMask[4];
    GLint stencilWriteMask, blendSrc, blendDst, program;

    static GlState read()
    {
        GlState s{};
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        return s;
    }
};

// Compares two snapshots field by field, so a failure names the value that differs.
void expectSame(const GlState& a, const GlState& b)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a.modelview[i], b.modelview[i]);
        EXPECT_EQ(a.projection[i], b.projection[i]);
    }
    EXPECT_EQ(a.matrixMode, b.matrixMode);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.stencilTest, b.stencilTest);
    EXPECT_EQ(a.depthMask, b.depthMask);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.colorMask[i], b.colorMask[i]);
    EXPECT_EQ(a.stencilWriteMask, b.stencilWriteMask);
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_EQ(a.program, b.program);
}

TEST_F(Bracket, BeginSetsUpPixelDrawingAndEndRestoresEverything)
{
    // Every value set here differs from what begin sets, so end must restore these exact values
    // and not defaults.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 3, -4, 5, -6, 7);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glRotatef(30, 0, 0, 1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    const GlState before = GlState::read();

    // begin sets up pixel drawing for the given rect. The snapshot taken next records that set-up.
    painter.begin(Rect{0, 0, kWidth, kHeight});
    const GlState inside = GlState::read();
    const char* options[] = {"x"};
    painter.drawComboOptions(Rect{10, 10, 40, 25}, 1, options, Rect{3, 3, 34, 19}, Rect{3, 3, 28, 16}, 0, -1, false,
                             true, 0);
    painter.drawButton(Rect{10, 10, 40, 22}, "ok", Rect{3, 3, 34, 16}, false, false, false, 0);
    painter.end();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // After an options list and a button, end must bring back every snapshot value and raise no GL
    // error.
    expectSame(GlState::read(), before);

    EXPECT_TRUE(inside.blend);
    EXPECT_FALSE(inside.depthTest);
    EXPECT_FALSE(inside.stencilTest);
    EXPECT_FALSE(inside.depthMask);
    EXPECT_EQ(inside.stencilWriteMask, 0);
    EXPECT_EQ(inside.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(inside.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(inside.colorMask[i]);
    // An identity modelview: in column-major order, entries 0, 5, 10 and 15 are 1.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inside.modelview[i], (i % 5 == 0) ? 1.0f : 0.0f);
    // One unit per pixel, y upward.
    EXPECT_FLOAT_EQ(inside.projection[0], 2.0f / kWidth);
    EXPECT_FLOAT_EQ(inside.projection[5], 2.0f / kHeight);
    // Entries 12 and 13 hold the x and y translation. A value of -1 puts pixel 0 at the left and
    // bottom edges.
    EXPECT_FLOAT_EQ(inside.projection[12], -1.0f);
    EXPECT_FLOAT_EQ(inside.projection[13], -1.0f);

    // Leave the shared window as the other tests expect it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Text and shapes gathered and drawn by the painter leave the caller's
// texture units, enabled textures, array buffer and vertex arrays alone.
TEST_F(Bracket, DrawingLeavesTexturesAndVertexArraysAsFound)
{
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    // Unit 1 is left active with its own texture enabled, while unit 0 has a texture bound but not
    // enabled.
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glEnable(GL_TEXTURE_2D);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    const float points[4] = {0, 0, 1, 1};
    // The vertex pointer is set with no buffer bound, so it refers to client memory. The buffer is
    // bound again afterwards, so the painter must keep both the pointer and the binding.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, points);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);

    const char* options[] = {"one", "two"};
    // Both painter modes are checked against the same starting state.
    for (bool batched : {true, false}) {
        painter.batch.enabled = batched;
        frame([&] {
            painter.drawButton(Rect{10, 10, 60, 22}, "Button", Rect{3, 3, 54, 16}, false, true, false, 0);
            painter.drawComboOptions(Rect{10, 40, 60, 44}, 2, options, Rect{3, 3, 54, 19}, Rect{3, 3, 48, 16}, 0, 1,
                                     false, true, 0);
            painter.drawLineEdit(Rect{10, 100, 106, 22}, "text", nv::TextSpan{0, 4}, Rect{3, 3, 100, 16}, 2, true,
                                 false, 0);
        });
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint value = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(value, static_cast<GLint>(textures[1]));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &value);
        EXPECT_EQ(value, static_cast<GLint>(buffer));
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        GLvoid* pointer = nullptr;
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
        EXPECT_EQ(pointer, static_cast<const void*>(points));
        // Unit 0 is checked by switching to it. Unit 1 is then made active again so that the next
        // round starts from the same state.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(value, static_cast<GLint>(textures[0]));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glActiveTexture(GL_TEXTURE1);
    }

    // Leave the shared window as the other tests expect it.
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDeleteBuffersARB(1, &buffer);
    glDeleteTextures(2, textures);
}

TEST_F(Bracket, ResourcesAreMadeAtTheFirstBeginAndKept)
{
    // A new painter has made nothing yet. One empty frame creates the programs, state lists and
    // font lists. Uniform locations of 0 or more mean each uniform was found, since GL reports -1
    // for a missing one.
    EXPECT_EQ(painter.widgetProgram, 0u);
    EXPECT_EQ(painter.fontListBase, 0u);
    EXPECT_EQ(painter.beginStateList, 0u);
    frame([] {});
    EXPECT_NE(painter.widgetProgram, 0u);
    EXPECT_NE(painter.textureViewProgram, 0u);
    EXPECT_NE(painter.beginStateList, 0u);
    EXPECT_NE(painter.endStateList, 0u);
    EXPECT_NE(painter.fontListBase, 0u);
    EXPECT_GE(painter.fillColorLocation, 0);
    EXPECT_GE(painter.zonesLocation, 0);
    EXPECT_GE(painter.texelSwizzlingLocation, 0);
    const unsigned program = painter.widgetProgram;
    const unsigned font = painter.fontListBase;
    const unsigned state = painter.beginStateList;
    // A second frame reuses the same objects instead of making new ones.
    frame([] {});
    EXPECT_EQ(painter.widgetProgram, program);
    EXPECT_EQ(painter.fontListBase, font);
    EXPECT_EQ(painter.beginStateList, state);
}

TEST_F(Bracket, ColourTableHoldsTheFamilies)
{
    // No frame is drawn with this painter, so the table is filled at construction.
    const nv::GLUIPainter fresh;
    EXPECT_FLOAT_EQ(fresh.colorTable[0][0], 89 / 255.0f);
    EXPECT_FLOAT_EQ(fresh.colorTable[0][3], 0.7f);
    EXPECT_FLOAT_EQ(fresh.colorTable[10][1], 228 / 255.0f);
    EXPECT_FLOAT_EQ(fresh.colorTable[25][2], 189 / 255.0f);
    EXPECT_FLOAT_EQ(fresh.colorTable[16][3], 1.0f);
    // These entries, 32 included, are all zero, so the table has at least 33 rows.
    for (int unused : {4, 7, 12, 15, 17, 19, 21, 23, 28, 31, 32})
        for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh.colorTable[unused][i], 0.0f);
}

TEST_F(Bracket, ShaderCompileReportsFailures)
{
    testing::internal::CaptureStderr();
    // A broken shader gives 0 and a "Compile failed:" message on stderr. A good one gives a
    // nonzero name, which the caller must delete.
    EXPECT_EQ(nv::compileGLSLShader(GL_FRAGMENT_SHADER, "#version 120\nvoid main() { nonsense }\n"), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Compile failed:\n"), std::string::npos);
    const unsigned good = nv::compileGLSLShader(GL_VERTEX_SHADER, "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
    EXPECT_NE(good, 0u);
    glDeleteShader(good);
}

}  // namespace
