// Default sizes and inner rects of the widgets, and text measuring over a
// table of glyph widths.
#include <gtest/gtest.h>

#include "recording_painter.h"
#include "text_metrics.h"
#include "widget_geometry.h"

namespace {

using nv::Rect;

// The fixture's painter measures text as 2 plus 6 for each character unless a test sets another
// glyph width, so "abc" is 20 wide; rt and other are the out-rects each geometry call fills and
// are reused from call to call.
class Geometry : public testing::Test {
protected:
    RecordingPainter metrics{6};
    Rect rt;
    Rect other;
};

// With no size given the button is the text plus 3 on every side: 40 + 6 = 46 wide and 16 + 6 = 22
// high. With a given 100 x 30 the inner rect shrinks to match, at 94 x 24.
TEST_F(Geometry, ButtonTakesItsTextOrTheGivenSize)
{
    metrics.setGlyphWidth(19);  // "ab" is 40 wide
    EXPECT_EQ(nv::buttonGeometry(metrics, nv::nullRect, "ab", rt), (Rect{0, 0, 46, 22}));
    EXPECT_EQ(rt, (Rect{3, 3, 40, 16}));
    EXPECT_EQ(nv::buttonGeometry(metrics, Rect{0, 0, 100, 30}, "ab", rt), (Rect{0, 0, 100, 30}));
    EXPECT_EQ(rt, (Rect{3, 3, 94, 24}));
}

// The given x, y and width stand and only the height becomes 22, while rt keeps the 77 the caller
// put in its width and is moved to x 22.
TEST_F(Geometry, CheckButtonWithAGivenWidthKeepsTheCallersTextWidth)
{
    rt = {0, 0, 77, 0};
    EXPECT_EQ(nv::checkGeometry(metrics, Rect{4, 5, 120, 0}, "abc", rt, other), (Rect{4, 5, 120, 22}));
    EXPECT_EQ(rt, (Rect{22, 3, 77, 16}));
    EXPECT_EQ(other, (Rect{5, 5, 12, 12}));
}

// In both expected sizes the rail width plus the rail height is the whole width: 190 + 16 = 206
// and 76 + 24 = 100. The knob's x is the value times the rail width, so 0.5 gives 95 and 1.0 gives
// 190.
TEST_F(Geometry, SliderKnobStandsAtTheValuesFractionOfTheRail)
{
    Rect rail;
    EXPECT_EQ(nv::sliderGeometry(nv::nullRect, rail, 0.5f, other), (Rect{0, 0, 206, 22}));
    EXPECT_EQ(rail, (Rect{0, 3, 190, 16}));
    EXPECT_EQ(other, (Rect{95, 3, 16, 16}));
    nv::sliderGeometry(nv::nullRect, rail, 1.0f, other);
    EXPECT_EQ(other.x, 190);
    nv::sliderGeometry(Rect{0, 0, 100, 30}, rail, 0.0f, other);
    EXPECT_EQ(rail, (Rect{0, 3, 76, 24}));
}

// The widest option, "bbb", is 2 + 18 = 20 and sets the text rect, so a row is 26 wide and the box
// 32. Three rows of 19 plus 6 make 63; a given height of 66 gives rows of (66 - 6) / 3 = 20.
TEST_F(Geometry, ListRowsAreNineteenHighAndCombosOpenBelow)
{
    const char* three[] = {"a", "bbb", "cc"};
    EXPECT_EQ(nv::listGeometry(metrics, nv::nullRect, 3, three, other, rt), (Rect{0, 0, 2 + 18 + 12, 63}));
    EXPECT_EQ(other, (Rect{3, 3, 26, 19}));
    EXPECT_EQ(rt, (Rect{3, 3, 20, 16}));
    EXPECT_EQ(nv::listGeometry(metrics, Rect{0, 0, 50, 66}, 3, three, other, rt), (Rect{0, 0, 50, 66}));
    EXPECT_EQ(other, (Rect{3, 3, 44, 20}));
    EXPECT_EQ(rt, (Rect{3, 3, 38, 17}));
    // No options: the one row fills the box, nothing divides by zero.
    EXPECT_EQ(nv::listGeometry(metrics, Rect{0, 0, 50, 66}, 0, nullptr, other, rt), (Rect{0, 0, 50, 66}));
    // 66 - 6 leaves 60 for the single row.
    EXPECT_EQ(other.h, 60);
    EXPECT_EQ(nv::listGeometry(metrics, nv::nullRect, 0, nullptr, other, rt), (Rect{0, 0, 12, 6}));

    const char* four[] = {"a", "b", "c", "d"};
    // Four rows of 19 plus 6 make 82, and the list's y is the combo's y minus 82, so the list ends
    // where the combo begins. Its width 20 is "a" at 8 plus 12.
    const Rect list = nv::comboOptionsGeometry(metrics, Rect{10, 100, 40, 22}, 4, four, other, rt);
    EXPECT_EQ(list, (Rect{10, 100 - 82, 20, 82}));
}

// "abcd" at 26 sets the text width, and the cell starts 3 after it at 32. With a given 100 x 30
// the cell is 24 square and the text gets what is left: 100 - 24 - 9 = 67.
TEST_F(Geometry, ComboAndPanelPutASquareCellAfterTheText)
{
    const char* options[] = {"ab", "abcd"};
    EXPECT_EQ(nv::comboGeometry(metrics, nv::nullRect, 2, options, rt, other), (Rect{0, 0, 26 + 16 + 9, 22}));
    EXPECT_EQ(rt, (Rect{3, 3, 26, 16}));
    EXPECT_EQ(other, (Rect{32, 3, 16, 16}));
    EXPECT_EQ(nv::comboGeometry(metrics, Rect{0, 0, 100, 30}, 2, options, rt, other), (Rect{0, 0, 100, 30}));
    EXPECT_EQ(rt, (Rect{3, 3, 67, 24}));
    EXPECT_EQ(other, (Rect{73, 3, 24, 24}));
    EXPECT_EQ(nv::panelGeometry(metrics, nv::nullRect, "abcd", rt, other), (Rect{0, 0, 26 + 16 + 9, 22}));
    EXPECT_EQ(other, (Rect{32, 3, 16, 16}));
}

// Text 20 wide still gets a 100-wide text rect. The texture view defaults to 200 square inset by
// 5, and with only a width given its height copies that width.
TEST_F(Geometry, LineEditIsAtLeastAHundredWideAndTextureViewsSquare)
{
    metrics.setGlyphWidth(9);  // "ab" is 20 wide
    EXPECT_EQ(nv::lineEditGeometry(metrics, nv::nullRect, "ab", rt), (Rect{0, 0, 106, 22}));
    EXPECT_EQ(rt, (Rect{3, 3, 100, 16}));
    EXPECT_EQ(nv::textureViewGeometry(nv::nullRect, rt), (Rect{0, 0, 200, 200}));
    EXPECT_EQ(rt, (Rect{5, 5, 190, 190}));
    EXPECT_EQ(nv::textureViewGeometry(Rect{0, 0, 80, 0}, rt), (Rect{0, 0, 80, 80}));
}

// An item has no padding around its text. A label keeps a given height of 40 and takes its width
// from the widest line, "abc", plus 6.
TEST_F(Geometry, ItemAndLabelSizes)
{
    EXPECT_EQ(nv::itemGeometry(metrics, nv::nullRect, "abc", rt), (Rect{0, 0, 20, 16}));
    EXPECT_EQ(rt, (Rect{0, 0, 20, 16}));
    int lines = 0;
    EXPECT_EQ(nv::labelGeometry(metrics, Rect{0, 0, 0, 40}, "a\nabc", rt, lines), (Rect{0, 0, 26, 40}));
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(rt, (Rect{3, 3, 20, 34}));
}

// Letters 3 wide, digits 5.
nv::GlyphWidths mixedWidths()
{
    // The table has one entry per byte value, so any char cast to unsigned indexes it.
    nv::GlyphWidths g{};
    for (int c = 0; c < 256; ++c) g.width[c] = (c >= '0' && c <= '9') ? 5 : 3;
    return g;
}

// The block is as wide as its widest line, 2 + 4 x 5 = 22. Empty text, text that begins with a
// newline and null text all measure just the 2.
TEST(TextMetrics, LinesAndBlocks)
{
    const nv::GlyphWidths g = mixedWidths();
    int lines = 0;
    EXPECT_EQ(nv::textBlockSize(g, "ab\n1234", lines), 2 + 20);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(nv::firstLineWidth(g, "ab\n1234"), 2 + 6);
    EXPECT_EQ(nv::textBlockSize(g, "", lines), 2);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(nv::firstLineWidth(g, "\nabc"), 2);
    EXPECT_EQ(nv::firstLineWidth(g, nullptr), 2);
}

TEST(TextMetrics, CaretIndexAndOffset)
{
    const nv::GlyphWidths g = mixedWidths();
    // "a1b": cell edges 1, 4, 9, 12.
    const int cases[][2] = {{-3, 0}, {0, 0}, {1, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {11, 2}, {12, 3}, {99, 3}};
    // Each case is an offset and the index expected there. Indexes change only at cell edges 4, 9
    // and 12, and the newline stops the search, so an offset of 99 gives 3 and not an index in
    // "zzzz".
    for (const auto& c : cases) EXPECT_EQ(nv::charIndexAtOffset(g, "a1b\nzzzz", c[0]), c[1]) << "x " << c[0];
    EXPECT_EQ(nv::charIndexAtOffset(g, "", 5), 0);
    // An index of 0 or below sits at offset 1; the later expectations show indexes 2 and 3 at
    // their cell edges, 9 and 12.
    EXPECT_EQ(nv::caretOffsetBefore(g, "a1b", 0), 1);
    EXPECT_EQ(nv::caretOffsetBefore(g, "a1b", -2), 1);
    EXPECT_EQ(nv::caretOffsetBefore(g, "a1b", 2), 9);
    EXPECT_EQ(nv::caretOffsetBefore(g, "a1b", 3), 12);
    EXPECT_EQ(nv::caretOffsetBefore(g, "a1b\nzz", 4), 13);  // past the line: one more
    EXPECT_EQ(nv::caretOffsetBefore(g, "\nabc", 2), 2);
}

}  // namespace
