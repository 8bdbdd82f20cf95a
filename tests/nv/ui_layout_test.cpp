// Placement of widgets and groups: the flag words the program uses, group
// growth and nesting, frames, panels and the limits of the group stack.
#include "ui_test_driver.h"

namespace {

using nv::Rect;

// Widget a without offsets, widget b with offset (7, 3).
const Rect kA{0, 0, 40, 22};
const Rect kB{7, 3, 30, 16};

struct FlagCase {
    int flags;
    int resolved;
    Rect origin;  // bounds right after opening
    Rect a;
    Rect b;
    Rect bounds;  // after both widgets
};

class FlagWords : public UiDriver, public testing::WithParamInterface<FlagCase> {};

TEST_P(FlagWords, PlaceTheGroupAndItsWidgets)
{
    const FlagCase& c = GetParam();
    Rect origin;
    Rect bounds;
    Rect next;
    int resolved = 0;
    frame([&] {
        ui.beginGroup(c.flags, nv::nullRect);
        origin = ui.groups[ui.groupIndex].bounds;
        resolved = ui.groups[ui.groupIndex].flags;
        next = ui.nextRect(kA);
        EXPECT_EQ(ui.groups[ui.groupIndex].bounds, origin) << "looking ahead leaves the group as it is";
        ui.button(kA, "a");
        ui.button(kB, "b");
        bounds = ui.groups[ui.groupIndex].bounds;
        ui.endGroup();
    });
    EXPECT_EQ(resolved, c.resolved);
    EXPECT_EQ(origin, c.origin);
    const auto buttons = painter.callsOf(PaintOp::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].r, c.a);
    EXPECT_EQ(next, c.a) << "where the next widget goes";
    EXPECT_EQ(buttons[1].r, c.b);
    EXPECT_EQ(bounds, c.bounds);
}

// Window 400 x 300, margin and spacing 5.
INSTANTIATE_TEST_SUITE_P(
    InWindow, FlagWords,
    testing::Values(
        FlagCase{0x0001, 0x0001, {5, 5, 0, 0}, {5, 5, 40, 22}, {12, 8, 30, 16}, {5, 5, 0, 0}},
        FlagCase{0x0552, 0x0552, {5, 295, 0, 0}, {5, 273, 40, 22}, {12, 252, 30, 16}, {5, 252, 40, 43}},
        FlagCase{0x0554, 0x0554, {5, 295, 0, 0}, {5, 273, 40, 22}, {50, 282, 30, 16}, {5, 273, 75, 22}},
        FlagCase{0x0662, 0x0662, {395, 295, 0, 0}, {355, 273, 40, 22}, {372, 252, 30, 16}, {355, 252, 40, 43}},
        FlagCase{0x0664, 0x0664, {395, 295, 0, 0}, {355, 273, 40, 22}, {320, 282, 30, 16}, {320, 273, 75, 22}},
        FlagCase{0x0992, 0x0992, {5, 5, 0, 0}, {5, 5, 40, 22}, {12, 32, 30, 16}, {5, 5, 40, 43}},
        FlagCase{0x0994, 0x0994, {5, 5, 0, 0}, {5, 5, 40, 22}, {50, 8, 30, 16}, {5, 5, 75, 22}},
        FlagCase{0x0AA4, 0x0AA4, {395, 5, 0, 0}, {355, 5, 40, 22}, {320, 8, 30, 16}, {320, 5, 75, 22}},
        FlagCase{0x4000, 0x0552, {5, 295, 0, 0}, {5, 273, 40, 22}, {12, 252, 30, 16}, {5, 252, 40, 43}},
        // Force with Absolute keeps the word as passed, the default bit included.
        FlagCase{0xC001, 0xC001, {5, 5, 0, 0}, {5, 5, 40, 22}, {12, 8, 30, 16}, {5, 5, 0, 0}}));

TEST_F(UiDriver, GroupsOpenedWithARectAreOffsetFromTheirAnchor)
{
    Rect bounds;
    frame([&] {
        ui.beginGroup(0x0662, Rect{-10, -20, 50, 30});
        bounds = ui.groups[ui.groupIndex].bounds;
        ui.endGroup();
    });
    // x: 0 - 10 + 5 - (10 + 50) + 400; y: 0 - 20 + 5 - (10 + 30) + 300.
    EXPECT_EQ(bounds, (Rect{335, 245, 50, 30}));
}

TEST_F(UiDriver, ChildGroupsGrowTheirRowAndAreSpacedWithinIt)
{
    Rect row;
    frame([&] {
        ui.beginGroup(0x0554, nv::nullRect);
        for (int i = 0; i < 2; ++i) {
            ui.beginGroup(0x0552, nv::nullRect);
            ui.button(kA, "a");
            ui.endGroup();
        }
        row = ui.groups[ui.groupIndex].bounds;
        ui.endGroup();
    });
    const auto buttons = painter.callsOf(PaintOp::Button);
    ASSERT_EQ(buttons.size(), 2u);
    // Each column starts a margin inside the row, the second one the spacing
    // and both margins after the first.
    EXPECT_EQ(buttons[0].r, (Rect{10, 268, 40, 22}));
    EXPECT_EQ(buttons[1].r, (Rect{65, 268, 40, 22}));
    // The row holds both columns with their margins.
    EXPECT_EQ(row, (Rect{5, 263, 105, 32}));
}

TEST_F(UiDriver, ColumnsStackDownwardWithAlignTopAndUpwardWithout)
{
    frame([&] {
        ui.beginGroup(0x0552);
        ui.button(kA, "a");
        ui.button(kA, "b");
        ui.endGroup();
        ui.beginGroup(0x0992);
        ui.button(kA, "c");
        ui.button(kA, "d");
        ui.endGroup();
    });
    const auto b = painter.callsOf(PaintOp::Button);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].r.y + b[0].r.h, 295);    // directly below the top edge
    EXPECT_EQ(b[1].r.y, b[0].r.y - 5 - 22);  // one spacing lower
    EXPECT_EQ(b[2].r.y, 5);
    EXPECT_EQ(b[3].r.y, 5 + 22 + 5);
}

TEST_F(UiDriver, DefaultInsideAFlowGroupCopiesTheParentsWholeWord)
{
    int inColumn = 0;
    int inAbsolute = 0;
    frame([&] {
        ui.beginGroup(0x3662);  // no space, no margin
        ui.beginGroup(nv::GroupDefault);
        inColumn = ui.groups[ui.groupIndex].flags;
        EXPECT_EQ(ui.groups[ui.groupIndex].margin, 0);
        EXPECT_EQ(ui.groups[ui.groupIndex].space, 0);
        ui.endGroup();
        ui.endGroup();
        ui.beginGroup(nv::GroupDefault);
        inAbsolute = ui.groups[ui.groupIndex].flags;
        ui.endGroup();
    });
    EXPECT_EQ(inColumn, 0x3662);
    EXPECT_EQ(inAbsolute, 0x0552);
}

TEST_F(UiDriver, FlowGroupsTakeTheAlignmentOfAFlowParent)
{
    int child = 0;
    Rect placed;
    frame([&] {
        ui.beginGroup(0x0662);
        ui.button(Rect{0, 0, 60, 22}, "wide");
        ui.beginGroup(0x0992);  // bottom-aligned, but nested in a right-aligned column
        child = ui.groups[ui.groupIndex].flags;
        ui.button(kA, "a");
        placed = painter.last(PaintOp::Button)->r;
        ui.endGroup();
        ui.endGroup();
    });
    EXPECT_EQ(child, 0x0962);
    // Right-aligned inside the parent's right edge (395) less the margin.
    EXPECT_EQ(placed.x + placed.w, 390);
    // Below the wide button: the column grows downward.
    EXPECT_LT(placed.y, 273);
}

TEST_F(UiDriver, ColumnsIgnoreTheWidgetYAndRowsItsX)
{
    frame([&] {
        ui.beginGroup(0x0992);
        ui.button(Rect{4, 50, 40, 22}, "a");
        ui.endGroup();
        ui.beginGroup(0x0994, Rect{0, 100, 0, 0});
        ui.button(Rect{50, 4, 40, 22}, "b");
        ui.endGroup();
    });
    const auto b = painter.callsOf(PaintOp::Button);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].r, (Rect{9, 5, 40, 22}));
    EXPECT_EQ(b[1].r, (Rect{5, 109, 40, 22}));
}

TEST_F(UiDriver, AnAbsoluteParentDoesNotGrow)
{
    Rect outer;
    Rect after;
    frame([&] {
        ui.beginFrame(nv::GroupLayoutAbsolute, Rect{20, 20, 100, 80});
        outer = ui.groups[ui.groupIndex].bounds;
        ui.beginGroup(0x0552);
        ui.button(Rect{0, 0, 300, 200}, "huge");
        ui.endGroup();
        after = ui.groups[ui.groupIndex].bounds;
        ui.endFrame();
    });
    EXPECT_EQ(after, outer);
    EXPECT_EQ(outer, (Rect{25, 25, 100, 80}));
}

TEST_F(UiDriver, EndFrameDrawsTheClosedGroupWithItsMargin)
{
    frame([&] {
        ui.beginFrame(0x0552);
        ui.button(kA, "a");
        ui.endFrame();
    });
    const PaintCall* f = painter.last(PaintOp::Frame);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->r, (Rect{5, 273, 40, 22}));
    EXPECT_EQ(f->margin, 5);
    // The frame is drawn after its content, before the painter's end.
    EXPECT_EQ(painter.calls[painter.calls.size() - 2].op, PaintOp::Frame);
}

TEST_F(UiDriver, BeginResetsTheStackToTheWindowGroup)
{
    ui.reshape(640, 480);
    frame([&] {
        EXPECT_EQ(ui.groupIndex, 0);
        EXPECT_EQ(ui.groups[0].bounds, (Rect{0, 0, 640, 480}));
        EXPECT_EQ(ui.groups[0].flags, nv::GroupLayoutAbsolute);
        EXPECT_EQ(ui.groups[0].margin, 5);
        EXPECT_EQ(ui.groups[0].space, 5);
        ui.beginGroup(0x0552);  // left open: the next begin starts afresh
    });
    EXPECT_EQ(painter.calls.front().r, (Rect{0, 0, 640, 480}));
    frame([&] { EXPECT_EQ(ui.groupIndex, 0); });
}

// More groups than the stack holds: the excess and their ends are ignored.
TEST_F(UiDriver, GroupsBeyondTheStackAreIgnoredWithTheirEnds)
{
    Rect deepest;
    Rect outer;
    frame([&] {
        ui.beginGroup(0x0552);
        for (int i = 0; i < 80; ++i) ui.beginGroup(0x0552);
        EXPECT_EQ(ui.groupIndex, 63);
        ui.button(kA, "deep");
        deepest = painter.last(PaintOp::Button)->r;
        for (int i = 0; i < 80; ++i) ui.endGroup();
        EXPECT_EQ(ui.groupIndex, 1);
        outer = ui.groups[1].bounds;
        ui.endGroup();
        ui.endGroup();  // one end too many: nothing to close
        EXPECT_EQ(ui.groupIndex, 0);
        ui.button(kA, "after");
    });
    // The deep button hangs 63 margins below the top; the outer column holds it.
    EXPECT_EQ(deepest.y + deepest.h, 295 - 62 * 5);
    EXPECT_EQ(outer.y, deepest.y - 62 * 5);
    // Back in the window group: placed at the window's origin.
    EXPECT_EQ(painter.last(PaintOp::Button)->r, (Rect{0, 0, 40, 22}));
}

class Panels : public UiDriver {
protected:
    bool drawPanel(Rect& where, bool& unfold)
    {
        bool open = false;
        frame([&] {
            open = ui.beginPanel(where, "Panel", &unfold, nv::GroupDefault);
            if (open) {
                ui.button(kA, "inside");
                ui.endPanel();
            }
        });
        return open;
    }
};

TEST_F(Panels, FoldCellClickTogglesAndTheContentFollowsTheTitle)
{
    Rect where{50, 250, 0, 0};
    bool unfold = true;
    EXPECT_TRUE(drawPanel(where, unfold));
    const PaintCall title = *painter.last(PaintOp::Panel);
    // "Panel": 2 + 5 x 6 = 32 wide text, a 16 x 16 fold cell.
    EXPECT_EQ(title.r.w, 32 + 16 + 9);
    EXPECT_EQ(title.inner, (Rect{38, 3, 16, 16}));
    const Rect inside = painter.last(PaintOp::Button)->r;
    EXPECT_LT(inside.y + inside.h, title.r.y);
    EXPECT_NE(painter.last(PaintOp::Frame), nullptr);

    const int fx = title.r.x + title.inner.x + 8;
    const int fy = title.r.y + title.inner.y + 8;
    click(fx, fy);
    EXPECT_FALSE(drawPanel(where, unfold));
    EXPECT_FALSE(unfold);
    EXPECT_EQ(painter.last(PaintOp::Button), nullptr);
    EXPECT_FALSE(ui.mouseCaptured);
}

TEST_F(Panels, DraggingTheTitleMovesTheCallersRect)
{
    Rect where{50, 250, 0, 0};
    bool unfold = false;
    drawPanel(where, unfold);
    const Rect title = painter.last(PaintOp::Panel)->r;
    press(title.x + 5, title.y + 5);
    drawPanel(where, unfold);
    EXPECT_TRUE(ui.mouseCaptured);
    moveTo(title.x + 25, title.y - 5);
    drawPanel(where, unfold);
    EXPECT_EQ(where.x, 70);
    EXPECT_EQ(where.y, 240);
    EXPECT_EQ(painter.last(PaintOp::Panel)->r.x, title.x + 20);
    release(title.x + 25, title.y - 5);
    drawPanel(where, unfold);
    EXPECT_FALSE(unfold);  // released off the fold cell
    EXPECT_FALSE(ui.mouseCaptured);
}

}  // namespace
