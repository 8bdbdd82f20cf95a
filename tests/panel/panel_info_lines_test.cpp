// The information lines at the bottom-left corner: their texts, widths and
// order, growing upward.
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace {

// Keeps only the labels whose rect starts at x 40 and lies below y 450, in the order the painter
// recorded them, so the upward order is something the tests check rather than something this
// filter imposes.
class InfoLines : public PanelTest {
protected:
    // Labels of the lines, lowest first (the column grows upward from the
    // bottom-left corner, below every other label of the panel).
    std::vector<PaintCall> lines() const
    {
        std::vector<PaintCall> out;
        for (const PaintCall& c : painter.callsOf(PaintOp::Label))
            if (c.r.x == 40 && c.r.y < 450) out.push_back(c);
        return out;
    }
};

// The expected texts are built with the same stream formatting as the panel, then pinned to
// literal strings, so a change in either the formatting or the stored record shows up.
TEST_F(InfoLines, TheSliceAndTheSelectedMeshInTheirFormats)
{
    EXPECT_TRUE(lines().empty());
    withVolume(blockVolume());
    // Slice index 2 is expected to show as " image Number:     3", so the line counts slices from
    // one.
    v().imageSt->currentSlice = 2;
    // The second square is the one selected; its centre carries a fraction, a negative value and
    // an integer.
    loadSquares({{{0, 0, 0}, 4.0f}, {{100.25f, -7.5f, 3}, 2.0f}});
    store().selected = 1;
    panel->pass();

    const varRef& record = store().root["meshes"][1];
    // std::setw(5) pads only the next value it streams. "100.25" is six characters and so gets no
    // padding, while the size's "4" becomes "    4"; the later values are never padded.
    std::ostringstream coord, size;
    coord << " Sel Obj coord: " << std::setw(5) << record["centerX"].rFloat() << ", " << record["centerY"].rFloat()
          << ", " << record["centerZ"].rFloat();
    size << " Size: " << std::setw(5) << record["sizeX"].rFloat() << ", " << record["sizeY"].rFloat() << ", "
         << record["sizeZ"].rFloat();
    EXPECT_EQ(coord.str(), " Sel Obj coord: 100.25, -7.5, 3");
    // Each square is flat, so its size along z comes out as 0.
    EXPECT_EQ(size.str(), " Size:     4, 4, 0");

    const std::vector<PaintCall> shown = lines();
    std::vector<std::string> texts;
    for (const PaintCall& c : shown) texts.push_back(c.text);
    // These six lines appear with a volume and a selected mesh: four vertices and two triangles
    // come from one square.
    EXPECT_EQ(texts, (std::vector<std::string>{" image Number:     3", coord.str(), " selected: 1",
                                               " vertices:     4", " triangles: 2", size.str()}));
    // This check holds only because lines() keeps the drawing order.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i].r.y, shown[i - 1].r.y) << "grows upward";
    ASSERT_FALSE(shown.empty());
    // The 40 here matches the x of 40 that lines() filters on, so the column starts at the
    // corner's inset.
    EXPECT_EQ(shown[0].r.y, 40) << "the lowest line sits at the bottom-left corner";
    for (const PaintCall& c : shown) EXPECT_EQ(c.style, 0);
}

// With no volume loaded, the image line is absent too, and removing "vert" drops the vertices
// line, which leaves four lines.
TEST_F(InfoLines, AMeshWithoutVerticesShowsEveryOtherLine)
{
    loadSquares({{{0, 0, 0}, 4.0f}});
    store().root["meshes"][0].remove("vert");
    store().selected = 0;
    panel->pass();
    std::vector<std::string> texts;
    for (const PaintCall& c : lines()) texts.push_back(c.text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].rfind(" Sel Obj coord: ", 0), 0u);
    EXPECT_EQ(texts[1], " selected: 0");
    EXPECT_EQ(texts[2], " triangles: 2");
    EXPECT_EQ(texts[3].rfind(" Size: ", 0), 0u);
}

// Index 5 is past the single mesh, so no mesh line is drawn at all.
TEST_F(InfoLines, ASelectionBeyondTheMeshesShowsNoMeshLines)
{
    loadSquares({{{0, 0, 0}, 4.0f}});
    store().selected = 5;
    panel->pass();
    EXPECT_TRUE(lines().empty());
    // A group index of 0 after the pass means that every group the panel opened was closed again.
    EXPECT_EQ(v().ui.groupIndex, 0);
}

}  // namespace
