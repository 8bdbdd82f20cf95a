// Input between frames: mouse-button states per frame, modifiers, keys, the
// hit rules, clicks and the capture of the left-button interaction.
#include <vector>

#include "ui_test_driver.h"

namespace {

using nv::Rect;

TEST_F(UiDriver, ButtonStatesLastOneFrameEach)
{
    // 0x47 shares no bit with the modifiers, so only ModShift is kept. ButtonPressed lasts until
    // the next frame, and after that the held button keeps ButtonActive and its modifiers.
    press(10, 20, nv::ModShift | 0x47);  // bits outside the modifiers are dropped
    EXPECT_EQ(ui.mouseButtons[0].state, nv::ButtonActive | nv::ButtonPressed | nv::ModShift);
    EXPECT_EQ(ui.mouseButtons[0].x, 10);
    EXPECT_EQ(ui.mouseButtons[0].y, 20);
    frame([] {});
    EXPECT_EQ(ui.mouseButtons[0].state, nv::ButtonActive | nv::ModShift);  // held: keeps its modifiers
    moveTo(50, 60);
    release(50, 60, nv::ModCtrl);
    EXPECT_EQ(ui.mouseButtons[0].state, nv::ButtonActive | nv::ButtonReleased | nv::ModCtrl);
    EXPECT_EQ(ui.mouseButtons[0].x, 10);  // the press position stays
    EXPECT_EQ(ui.mouseButtons[0].y, 20);
    frame([] {});
    EXPECT_EQ(ui.mouseButtons[0].state, 0);  // modifiers gone too
}

TEST_F(UiDriver, PressAndReleaseBeforeOneFrameLeaveOnlyTheRelease)
{
    // The arguments are button, state, modifiers, x and y. A press and a release with no frame
    // between them leave only the release flags, and the press's ModAlt is dropped.
    ui.mouse(2, 1, nv::ModAlt, 5, 5);
    ui.mouse(2, 0, 0, 6, 6);
    EXPECT_EQ(ui.mouseButtons[2].state, nv::ButtonActive | nv::ButtonReleased);
    frame([] {});
    EXPECT_EQ(ui.mouseButtons[2].state, 0);
}

TEST_F(UiDriver, WheelButtonsAndOtherStatesOnlyMoveTheCursor)
{
    // Buttons 3 and 4 and the states -1 and 2 each move the cursor, with y flipped against the
    // window height, but leave every button's state and press position at 0.
    const std::vector<std::vector<int>> events = {{3, 1}, {4, 0}, {-1, 1}, {0, 2}, {1, -1}};
    int x = 0;
    for (const auto& e : events) {
        x += 10;
        ui.mouse(e[0], e[1], nv::ModCtrl, x, 100);
        EXPECT_EQ(ui.cursorX, x);
        EXPECT_EQ(ui.cursorY, kHeight - 100);
    }
    for (const nv::ButtonState& b : ui.mouseButtons) {
        EXPECT_EQ(b.state, 0);
        EXPECT_EQ(b.x, 0);
    }
}

TEST_F(UiDriver, KeysLiveUntilTheNextEndAndTheExcessIsDropped)
{
    // Only the first 32 of 40 keys are kept, so the last kept one is 'a' + 5. A key event also
    // moves the cursor, and the flipped 290 gives 10, so the window is 300 high.
    for (int i = 0; i < 40; ++i) ui.keyboard(static_cast<unsigned char>('a' + i % 26), 7, 290);
    EXPECT_EQ(ui.keyCount, 32);
    EXPECT_EQ(ui.keyBuffer[31], 'a' + 31 % 26);
    EXPECT_EQ(ui.cursorX, 7);
    EXPECT_EQ(ui.cursorY, 10);
    frame([] {});
    EXPECT_EQ(ui.keyCount, 0);
}

TEST_F(UiDriver, ContainsPointExcludesTheFarEdges)
{
    // Containment is half-open: x runs from 10 to 14 and y from 20 to 23.
    const Rect r{10, 20, 5, 4};
    EXPECT_TRUE(nv::UIContext::containsPoint(r, 10, 20));
    EXPECT_TRUE(nv::UIContext::containsPoint(r, 14, 23));
    EXPECT_FALSE(nv::UIContext::containsPoint(r, 15, 20));
    EXPECT_FALSE(nv::UIContext::containsPoint(r, 10, 24));
    EXPECT_FALSE(nv::UIContext::containsPoint(r, 9, 20));
}

TEST_F(UiDriver, HoverWhileCapturedNeedsThePressInTheRect)
{
    const Rect a{0, 0, 50, 50};
    const Rect b{100, 0, 50, 50};
    // Once mouseCaptured is set, a rect counts as hovered only if the press also lay in it, so b
    // with the cursor over it is no longer hovered.
    press(10, 10);
    moveTo(110, 10);
    EXPECT_TRUE(ui.mouseInRect(b));  // not captured yet
    ui.mouseCaptured = true;
    EXPECT_FALSE(ui.mouseInRect(b));
    EXPECT_TRUE(ui.focusInRect(a));
    moveTo(10, 10);
    EXPECT_TRUE(ui.mouseInRect(a));
    // A held focus replaces the press position.
    ui.hasFocus = true;
    ui.focusX = 120;
    ui.focusY = 10;
    EXPECT_FALSE(ui.focusInRect(a));
    EXPECT_TRUE(ui.focusInRect(b));
}

// A button at a known place; the script's steps each end with a frame.
class Clicks : public UiDriver {
protected:
    // (20, 20) .. (70, 42): "abcdefg" is 2 + 7 x 6 = 44 wide, plus 6.
    bool pass()
    {
        bool clickedNow = false;
        frameAt(Rect{15, 15, 0, 0}, [&] { clickedNow = ui.button(nv::nullRect, "abcdefg"); });
        return clickedNow;
    }
};

struct ClickCase {
    const char* name;
    // The steps run in order, each followed by one frame of the button.
    std::vector<std::vector<int>> steps;  // {kind, x, y}: 0 press, 1 move, 2 release
    bool clicked;
};

class ClickRules : public Clicks, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRules, ClickOnlyForAPressThatBeganOnTheButtonAndEndsOverIt)
{
    // The click may be reported in any frame of the script, so the results are ORed over all of
    // them.
    bool any = false;
    for (const auto& s : GetParam().steps) {
        if (s[0] == 0) press(s[1], s[2]);
        if (s[0] == 1) moveTo(s[1], s[2]);
        if (s[0] == 2) release(s[1], s[2]);
        any = pass() || any;
    }
    EXPECT_EQ(any, GetParam().clicked);
}

INSTANTIATE_TEST_SUITE_P(
    Button, ClickRules,
    testing::Values(ClickCase{"PressOnReleaseOn", {{0, 30, 30}, {2, 30, 30}}, true},
                    ClickCase{"PressOnReleaseOff", {{0, 30, 30}, {1, 200, 200}, {2, 200, 200}}, false},
                    ClickCase{"PressOffReleaseOn", {{0, 200, 200}, {1, 30, 30}, {2, 30, 30}}, false},
                    ClickCase{"MoveBackBeforeRelease", {{0, 30, 30}, {1, 200, 200}, {1, 40, 25}, {2, 40, 25}}, true},
                    ClickCase{"FarEdgeIsOutside", {{0, 30, 30}, {2, 70, 30}}, false},
                    ClickCase{"PressAlone", {{0, 21, 21}}, false}),
    [](const testing::TestParamInfo<ClickCase>& i) { return std::string(i.param.name); });

TEST_F(Clicks, ASameFramePressAndReleaseStillClicks)
{
    click(30, 30);
    EXPECT_TRUE(pass());
}

// Pressing alone sets no capture; the button takes it during the next frame and keeps it while the
// cursor is off the button. In the release frame the button reports no click, because the release
// lies off it, and it holds the capture until end() clears it.
TEST_F(Clicks, CaptureLastsUntilTheEndOfTheReleaseFrame)
{
    press(30, 30);
    EXPECT_FALSE(ui.mouseCaptured);
    pass();
    EXPECT_TRUE(ui.mouseCaptured);
    moveTo(300, 200);
    pass();
    EXPECT_TRUE(ui.mouseCaptured);
    release(300, 200);
    ui.begin();
    ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{15, 15, 0, 0});
    EXPECT_FALSE(ui.button(nv::nullRect, "abcdefg"));
    EXPECT_TRUE(ui.mouseCaptured);  // still the widget's in the release frame
    ui.endGroup();
    ui.end();
    EXPECT_FALSE(ui.mouseCaptured);
}

TEST_F(Clicks, APressOffEveryWidgetIsNotCaptured)
{
    press(300, 200);
    pass();
    EXPECT_FALSE(ui.mouseCaptured);
}

TEST_F(Clicks, HoverAndPressedLookFollowTheLeftButton)
{
    // Hovering alone is neither on nor down. Held over the button it is both, and once dragged off
    // it stays down while it loses both on and hover.
    moveTo(30, 30);
    pass();
    const PaintCall* b = painter.last(PaintOp::Button);
    EXPECT_TRUE(b->isHover);
    EXPECT_FALSE(b->isOn);
    EXPECT_FALSE(b->isDown);
    press(30, 30);
    pass();
    b = painter.last(PaintOp::Button);
    EXPECT_TRUE(b->isOn);  // held over it
    EXPECT_TRUE(b->isDown);
    moveTo(200, 200);
    pass();
    b = painter.last(PaintOp::Button);
    EXPECT_FALSE(b->isOn);
    EXPECT_TRUE(b->isDown);
    EXPECT_FALSE(b->isHover);
}

}  // namespace
