// The widgets' reactions: toggles, the line edit's keys and caret, slider
// jumps and thresholds, list box rows and the combo box's open list.
#include <cstring>
#include <string>
#include <vector>

#include "ui_test_driver.h"

namespace {

using nv::Rect;

// Every widget of these tests sits alone in an absolute group at (20, 20).
const Rect kAt{15, 15, 0, 0};
// With y pointing upward, kX and kY are the widget's lower-left corner. The group is anchored at
// 15, 15 and ends up 5 further in, as the layout cases show, so a press at kX + 5, kY + 5 lands
// inside the widget.
constexpr int kX = 20;
constexpr int kY = 20;

class Widgets : public UiDriver {
protected:
    // Input given before place shows up in the frame that place draws, so each test first sends
    // its events and then draws a frame to see their effect.
    template <class Widget> void place(Widget widget) { frameAt(kAt, widget); }
};

// Each pass of the loop clicks and then draws two frames. The first frame reports the click and
// flips state. The second frame has no new click, so it returns false and draws the flipped state.
TEST_F(Widgets, ButtonWithStateTogglesOnEveryClick)
{
    bool state = false;
    bool result = false;
    for (bool expected : {true, false, true}) {
        click(kX + 5, kY + 5);
        place([&] { result = ui.button(nv::nullRect, "go", &state); });
        EXPECT_TRUE(result);
        EXPECT_EQ(state, expected);
        place([&] { result = ui.button(nv::nullRect, "go", &state); });
        EXPECT_FALSE(result);
        EXPECT_EQ(painter.last(PaintOp::Button)->isOn, expected);
    }
}

// The click is sent before the frame and is handled inside it, so checkButton both returns true
// and changes ticked in that same frame.
TEST_F(Widgets, CheckAndRadioButtonsDrawTheirValueAndSetItOnAClick)
{
    bool ticked = false;
    int choice = 0;
    click(kX + 5, kY + 5);
    place([&] { EXPECT_TRUE(ui.checkButton(nv::nullRect, "tick", &ticked)); });
    EXPECT_TRUE(ticked);
    click(kX + 5, kY + 5);
    place([&] { EXPECT_TRUE(ui.checkButton(nv::nullRect, "tick", &ticked)); });
    EXPECT_FALSE(ticked);
    // This frame has no input. It only draws the current value, so the rects can be read without a
    // press in progress.
    place([&] { ui.checkButton(nv::nullRect, "tick", &ticked); });
    const PaintCall* check = painter.last(PaintOp::CheckButton);
    EXPECT_EQ(check->inner, (Rect{5, 5, 12, 12}));
    // The width is 2 + 4 x 6 for the text "tick", plus 25 for the tick box and its gap. The box
    // itself is the 12 x 12 inner rect, 5 in from the corner.
    EXPECT_EQ(check->r, (Rect{kX, kY, 2 + 24 + 25, 22}));

    // choice is 0 here, not this button's value 3, so the button is drawn off. After a click,
    // choice is set to 3 and the button is drawn on.
    place([&] { ui.radioButton(3, nv::nullRect, "three", &choice); });
    EXPECT_FALSE(painter.last(PaintOp::RadioButton)->isOn);
    click(kX + 5, kY + 5);
    place([&] { EXPECT_TRUE(ui.radioButton(3, nv::nullRect, "three", &choice)); });
    EXPECT_EQ(choice, 3);
    place([&] { ui.radioButton(3, nv::nullRect, "three", &choice); });
    EXPECT_TRUE(painter.last(PaintOp::RadioButton)->isOn);
}

// The trailing newline counts as a third, empty line. The widest line "abcd" gives 2 + 4 x 6 = 26.
// The outer rect adds 6 to that width and to the 3 x 16 height, and rt sits 3 in from each side.
TEST_F(Widgets, LabelsMeasureEveryLineAndNeverCapture)
{
    press(kX + 2, kY + 2);
    place([&] { ui.label(nv::nullRect, "ab\nabcd\n", 1); });
    const PaintCall* l = painter.last(PaintOp::Label);
    EXPECT_EQ(l->nbLines, 3);
    EXPECT_EQ(l->r, (Rect{kX, kY, 2 + 24 + 6, 3 * 16 + 6}));
    EXPECT_EQ(l->rt, (Rect{3, 3, 26, 48}));
    EXPECT_EQ(l->style, 1);
    EXPECT_FALSE(ui.mouseCaptured);
}

// listItem returns true while the cursor is over it. isOn comes from index 2 being equal to
// selected, not from a click. The item is 26 x 16, the bare size of its text with no padding.
TEST_F(Widgets, ListItemReportsHoverAndShowsTheSelection)
{
    int selected = 2;
    moveTo(kX + 1, kY + 1);
    bool hover = false;
    place([&] { hover = ui.listItem(2, nv::nullRect, "item", &selected); });
    EXPECT_TRUE(hover);
    EXPECT_TRUE(painter.last(PaintOp::ListItem)->isOn);
    EXPECT_EQ(painter.last(PaintOp::ListItem)->r, (Rect{kX, kY, 26, 16}));
    // A click on item 1 leaves selected at 2, so listItem only shows the selection and never
    // changes it.
    click(kX + 1, kY + 1);
    place([&] { ui.listItem(1, nv::nullRect, "item", &selected); });
    EXPECT_EQ(selected, 2);
    EXPECT_FALSE(ui.mouseCaptured);
}

// With an empty zoom, the default 200 x 200 view sets zoom to the view size less 10. The second
// call gives a zoom of height 0, which counts as empty: it is replaced by 90 x 50, the 100 x 60
// rect less 10. The second argument comes back as the call's count.
TEST_F(Widgets, TextureViewFillsAnEmptyZoomWithTheWholeImage)
{
    Rect zoom;
    const float scale[4] = {1, 1, 1, 1};
    const float offset[4] = {0, 0, 0, 0};
    const int swizzle[4] = {0, 1, 2, 3};
    place([&] { ui.textureView(nv::nullRect, 7, zoom, 0, scale, offset, swizzle); });
    EXPECT_EQ(zoom, (Rect{0, 0, 190, 190}));
    const PaintCall* t = painter.last(PaintOp::TextureView);
    EXPECT_EQ(t->r, (Rect{kX, kY, 200, 200}));
    EXPECT_EQ(t->count, 7);
    zoom = {10, 10, 50, 0};
    place([&] { ui.textureView(Rect{0, 0, 100, 60}, 7, zoom, 0, scale, offset, swizzle); });
    EXPECT_EQ(zoom, (Rect{0, 0, 90, 50}));
}

// ---------------------------------------------------------------- line edit

class LineEdit : public Widgets {
protected:
    // The edit sits at (20, 20); its text starts at x = 23 with glyphs 6 wide.
    bool pass()
    {
        // lineEdit returns true in a frame where the edit is down and handles keys. Without the
        // focus it returns false.
        bool applied = false;
        place([&] { applied = ui.lineEdit(nv::nullRect, text, maxLength, &count); });
        return applied;
    }
    // A press on the edit at text offset x and its release, a frame each.
    void focusAt(int x)
    {
        // The text starts at kX + 3, so x is measured from the first glyph. kY + 5 is inside the
        // edit's 22-pixel height.
        press(kX + 3 + x, kY + 5);
        pass();
        release(kX + 3 + x, kY + 5);
        pass();
    }
    // caretPos is -1 whenever the drawn edit has no focus.
    int shownCaret() const { return painter.last(PaintOp::LineEdit)->caretPos; }

    // maxLength of 5 caps the text at five characters even though the buffer holds 16. count
    // starts at -1 so the tests can see that the edit wrote the length.
    char text[16] = "abc";
    int maxLength = 5;
    int count = -1;
};

TEST_F(LineEdit, APressTakesTheFocusAndPutsTheCaretUnderTheClick)
{
    EXPECT_FALSE(pass());
    EXPECT_EQ(shownCaret(), -1);
    focusAt(8);  // edges at 1, 7, 13: the second character
    EXPECT_TRUE(ui.hasFocus);
    // focusX and focusY hold the focused edit's corner, kX and kY here.
    EXPECT_EQ(ui.focusX, kX);
    EXPECT_EQ(ui.focusY, kY);
    EXPECT_EQ(ui.focusCaretPos, 1);
    EXPECT_EQ(shownCaret(), 1);
    EXPECT_TRUE(painter.last(PaintOp::LineEdit)->isDown);
    // The focus holds the edit down across frames without a button.
    pass();
    EXPECT_EQ(shownCaret(), 1);
    EXPECT_TRUE(ui.mouseCaptured);
    // An x beyond the last edge puts the caret after the last character, at 3 for "abc".
    focusAt(100);  // beyond the text: after the last character
    EXPECT_EQ(ui.focusCaretPos, 3);
}

// All keys of a case are sent before one frame and are handled together in it.
struct KeyCase {
    const char* name;
    const char* start;
    int caretAt;  // text offset of the focusing click
    std::vector<unsigned char> keys;
    const char* text;
    int caret;
};

class LineEditKeys : public LineEdit, public testing::WithParamInterface<KeyCase> {};

TEST_P(LineEditKeys, ApplyToTheTextAndTheCaret)
{
    const KeyCase& c = GetParam();
    // Each case starts its own text and puts the caret with a click. A caretAt of 8 puts it at 1
    // and 100 puts it at the end.
    std::strcpy(text, c.start);
    focusAt(c.caretAt);
    for (unsigned char k : c.keys) key(k);
    EXPECT_TRUE(pass());
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(count, static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(ui.focusCaretPos, c.caret);
    EXPECT_EQ(shownCaret(), c.caret);
}

// In these cases 8 is backspace, 127 is delete and 13 is return. Backspace at caret 0 and delete
// at the end change nothing. Each code that moves left steps the caret back one and stops at 0:
// from 3, six such keys end at 0, and 0x95 then 0xFF end at 1. Return ends editing, so the 'e'
// after it is dropped and the caret shows -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditKeys,
    testing::Values(
        KeyCase{"HomeThenBackspace", "abc", 8, {nv::KeyHome, 8}, "abc", 0},
        KeyCase{"EndThenDelete", "abc", 0, {nv::KeyEnd, 127}, "abc", 3},
        KeyCase{"BackspaceInTheMiddle", "abc", 8, {8}, "bc", 0},
        KeyCase{"DeleteInTheMiddle", "abc", 8, {127}, "ac", 1},
        KeyCase{"InsertAtTheCaret", "abc", 8, {'X', 'Y'}, "aXYbc", 3},
        KeyCase{"FullTextTakesNoMore", "abcde", 8, {'X'}, "abcde", 1},
        KeyCase{"ArrowsStopAtBothEnds", "abc", 8, {nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyLeft}, "abc", 2},
        KeyCase{"FunctionAndVerticalKeysMoveLeftToZero", "abc", 100,
                {nv::KeyF1, nv::KeyUp, nv::KeyDown, nv::KeyPageUp, nv::KeyPageDown, nv::KeyF12}, "abc", 0},
        KeyCase{"InsertKeyDoesNothing", "abc", 8, {nv::KeyInsert}, "abc", 1},
        KeyCase{"CodesAboveTheKeysMoveLeft", "abc", 100, {0x95, 0xFF}, "abc", 1},
        KeyCase{"KeyZeroIsNeverInserted", "abc", 8, {0, 'X', 0}, "aXbc", 2},
        KeyCase{"ReturnEndsEditingAndDropsTheRest", "abc", 100, {'d', 13, 'e'}, "abcd", -1}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// The frame that handles Return still returns true. Only in the later frames is the edit no longer
// down.
TEST_F(LineEdit, ReturnReleasesTheFocus)
{
    focusAt(0);
    key(13);
    EXPECT_TRUE(pass());
    EXPECT_FALSE(ui.hasFocus);
    EXPECT_EQ(shownCaret(), -1);
    key('z');
    EXPECT_FALSE(pass());  // no longer down: keys are not applied
    EXPECT_STREQ(text, "abc");
}

// Both edits sit in one frame, the second 100 pixels higher. Only the focused first edit inserts
// the 'q', at its caret 0, while the other text stays as it is.
TEST_F(LineEdit, KeysGoOnlyToTheEditThatIsDown)
{
    char other[8] = "xyz";
    int otherCount = 0;
    focusAt(0);
    key('q');
    bool firstApplied = false;
    bool secondApplied = false;
    frame([&] {
        ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, kAt);
        firstApplied = ui.lineEdit(nv::nullRect, text, maxLength, &count);
        secondApplied = ui.lineEdit(Rect{0, 100, 0, 0}, other, 7, &otherCount);
        ui.endGroup();
    });
    EXPECT_TRUE(firstApplied);
    EXPECT_FALSE(secondApplied);
    EXPECT_STREQ(text, "qabc");
    EXPECT_STREQ(other, "xyz");
}

// The press drops the focus in its own frame and resets focusCaretPos to -1. The edit is drawn
// without a caret after the release.
TEST_F(LineEdit, APressElsewhereReleasesTheFocus)
{
    focusAt(0);
    press(300, 250);
    pass();
    EXPECT_FALSE(ui.hasFocus);
    EXPECT_EQ(ui.focusCaretPos, -1);
    release(300, 250);
    pass();
    EXPECT_EQ(shownCaret(), -1);
}

// A caret past the end is first limited to the text's length of 3. The '!' is then added at the
// end, and the caret moves to 4.
TEST_F(LineEdit, ACaretLeftBeyondTheTextIsKeptInsideIt)
{
    focusAt(0);
    ui.focusCaretPos = 40;  // as another, longer text may leave it
    key('!');
    EXPECT_TRUE(pass());
    EXPECT_STREQ(text, "abc!");
    EXPECT_EQ(ui.focusCaretPos, 4);
}

// The automatic width is max(100, 2 + n x glyph) + 6. For "abc", 2 + 18 is below 100, so the width
// is 106. For 15 glyphs 8 wide it is 2 + 120 + 6 = 128.
TEST_F(LineEdit, AutomaticWidthIsAtLeastAHundred)
{
    pass();
    EXPECT_EQ(painter.last(PaintOp::LineEdit)->r, (Rect{kX, kY, 106, 22}));
    painter.setGlyphWidth(8);
    std::strcpy(text, "abcdefghijklmno");
    pass();
    EXPECT_EQ(painter.last(PaintOp::LineEdit)->r.w, 2 + 15 * 8 + 6);
}

// A line edit of a given width whose text is wider than it shows a run of
// whole characters: the end of the text until it has a caret, then the run
// around the caret. With glyphs 6 wide, the text rect of an edit 66 wide
// (60) holds 9 characters: 2 + 9 x 6 = 56.
class NarrowLineEdit : public LineEdit {
protected:
    // The text is 26 letters long, which fits the 48-byte buffer and the maxLength of 40 used by
    // pass.
    void SetUp() override { std::strcpy(text, kAlphabet); }
    void pass()
    {
        // A height of 0 gives the default height. Only the width is fixed, at `width`.
        place([&] { ui.lineEdit(Rect{0, 0, width, 0}, text, 40, &count); });
    }
    void clickAt(int x)
    {
        press(kX + 3 + x, kY + 5);
        pass();
        release(kX + 3 + x, kY + 5);
        pass();
    }
    const PaintCall& drawn() const { return *painter.last(PaintOp::LineEdit); }

    static constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyz";
    char text[48] = {};
    int width = 66;
};

TEST_F(NarrowLineEdit, ShowsTheEndOfItsTextAndTakesClicksInThatRun)
{
    // With no caret, the shown run is the last 9 characters, so shownFirst is 26 - 9 = 17.
    pass();
    EXPECT_EQ(drawn().r.w, 66);
    EXPECT_EQ(drawn().text, kAlphabet);
    EXPECT_EQ(drawn().shownText, "rstuvwxyz");
    EXPECT_EQ(drawn().shownFirst, 17);
    EXPECT_EQ(drawn().caretPos, -1);
    clickAt(16);  // edges at 1, 7, 13, 19: the third shown character
    // The click at 16 lands on shown edge 2, and the caret becomes shownFirst + 2 = 19.
    EXPECT_EQ(ui.focusCaretPos, 19);
    EXPECT_EQ(drawn().caretPos, 19);
    EXPECT_EQ(drawn().shownText, "rstuvwxyz") << "the run stays while the caret is in it";
    key(nv::KeyHome);
    pass();
    // Home moves the caret to 0, which lies outside the run, so the run starts again at 0.
    EXPECT_EQ(drawn().shownText, "abcdefghi");
    clickAt(16);
    EXPECT_EQ(ui.focusCaretPos, 2) << "a click in the run shown from the start";
}

TEST_F(NarrowLineEdit, TextThatFitsIsShownWhole)
{
    // 164 gives a text rect of 158, enough for all 26 glyphs (2 + 156), so nothing is cut off.
    width = 2 + 26 * 6 + 6;
    pass();
    EXPECT_EQ(drawn().shownText, kAlphabet);
    clickAt(16);
    EXPECT_EQ(ui.focusCaretPos, 2);
    place([&] { ui.lineEdit(nv::nullRect, text, 40, &count); });
    EXPECT_EQ(drawn().shownText, kAlphabet);
    key('!');
    place([&] { ui.lineEdit(nv::nullRect, text, 40, &count); });
    // With the automatic width the edit grows to fit the 27-character text, so the whole text is
    // still shown.
    EXPECT_EQ(drawn().shownText, std::string("ab!") + (kAlphabet + 2)) << "automatic width: all of it, always";
}

// first is the expected shownFirst, and shown is the expected run of 9 characters.
struct ViewCase {
    const char* name;
    std::vector<unsigned char> keys;  // after a click on the third shown character (caret 19)
    int caret;
    int first;
    const char* shown;
};

class NarrowLineEditKeys : public NarrowLineEdit, public testing::WithParamInterface<ViewCase> {};

TEST_P(NarrowLineEditKeys, TheRunFollowsTheCaret)
{
    const ViewCase& c = GetParam();
    pass();
    clickAt(16);
    for (unsigned char k : c.keys) {
        key(k);
        pass();  // one key per frame, as the program passes them
    }
    EXPECT_EQ(drawn().caretPos, c.caret);
    EXPECT_EQ(drawn().shownFirst, c.first);
    EXPECT_EQ(drawn().shownText, c.shown);
}

// The run moves only when the caret leaves it. Two Lefts reach 17, still inside the run, and a
// third moves it to start at 16. A caret of 9, right after the last shown character, keeps the run
// at 0. A caret of 10 moves the run to 1. Three backspaces from 19 leave 23 characters, so the run
// starts at 23 - 9 = 14 rather than going past the end.
INSTANTIATE_TEST_SUITE_P(
    Keys, NarrowLineEditKeys,
    testing::Values(ViewCase{"Home", {nv::KeyHome}, 0, 0, "abcdefghi"},
                    ViewCase{"End", {nv::KeyHome, nv::KeyEnd}, 26, 17, "rstuvwxyz"},
                    ViewCase{"LeftToTheRunsStart", {nv::KeyLeft, nv::KeyLeft}, 17, 17, "rstuvwxyz"},
                    ViewCase{"LeftBeyondIt", {nv::KeyLeft, nv::KeyLeft, nv::KeyLeft}, 16, 16, "qrstuvwxy"},
                    ViewCase{"RightToTheRunsEnd",
                             {nv::KeyHome, nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight,
                              nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight},
                             9, 0, "abcdefghi"},
                    ViewCase{"RightBeyondIt",
                             {nv::KeyHome, nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight,
                              nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight, nv::KeyRight},
                             10, 1, "bcdefghij"},
                    ViewCase{"Typing", {'X'}, 20, 17, "rsXtuvwxy"},
                    ViewCase{"DeletingLeavesNoRoomAfterTheEnd", {8, 8, 8}, 16, 14, "optuvwxyz"},
                    ViewCase{"ReturnShowsTheEndAgain", {nv::KeyHome, 13}, -1, 17, "rstuvwxyz"}),
    [](const testing::TestParamInfo<ViewCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------- slider

class Slider : public Widgets {
protected:
    // Default size at (20, 20): rail 190 wide, knob 16; value 0 .. 100.
    bool pass()
    {
        bool changed = false;
        place([&] { changed = ui.horizontalSlider(nv::nullRect, 0.0f, 100.0f, &value); });
        return changed;
    }
    const PaintCall& drawn() const { return *painter.last(PaintOp::Slider); }
    float value = 50.0f;
};

TEST_F(Slider, ItsRectsFollowTheValue)
{
    pass();
    // The default slider is 206 wide. Its rail is 206 - 16 = 190 because of the 16-pixel knob, and
    // a value of 50 puts the knob at 50 % of 190 = 95.
    EXPECT_EQ(drawn().r, (Rect{kX, kY, 206, 22}));
    EXPECT_EQ(drawn().inner, (Rect{0, 3, 190, 16}));
    EXPECT_EQ(drawn().knob, (Rect{95, 3, 16, 16}));
    value = 100.0f;
    pass();
    EXPECT_EQ(drawn().knob.x, 190);
    // The knob position is clamped to the rail, but value itself is left at 250.
    value = 250.0f;  // out of range: drawn at the end
    pass();
    EXPECT_EQ(drawn().knob.x, 190);
}

TEST_F(Slider, APressJumpsToTheCursorAndTheEndsClamp)
{
    // Knob centre at x = 20 + 8: a press at 20 + 8 + 38 is 20 % along.
    press(kX + 8 + 38, kY + 5);
    EXPECT_TRUE(pass());
    EXPECT_FLOAT_EQ(value, 20.0f);
    // 20 % of the 190-pixel rail puts the knob at 38.
    EXPECT_EQ(drawn().knob.x, 38);
    EXPECT_TRUE(ui.mouseCaptured);
    // kX + 4 is left of the knob centre at kX + 8, so the fraction drops below 0 and is clamped to
    // the minimum.
    moveTo(kX + 4, kY + 5);  // within half a knob of the left end
    EXPECT_TRUE(pass());
    EXPECT_FLOAT_EQ(value, 0.0f);
    moveTo(kX + 400, kY + 300);  // dragged far beyond the right end
    EXPECT_TRUE(pass());
    EXPECT_FLOAT_EQ(value, 100.0f);
    EXPECT_EQ(drawn().knob.x, 190);
}

TEST_F(Slider, MovesBelowATenthOfAPercentKeepTheValueWhileTheKnobFollows)
{
    // A 2000-pixel rail over 0 .. 1: one pixel is 0.05 % of the range.
    float fine = 0.5f;
    bool changed = true;
    const auto fineSlider = [&] {
        // The rail is 2016 - 16 = 2000 pixels, so each pixel is 0.0005 of the range.
        place([&] { changed = ui.horizontalSlider(Rect{0, 0, 2016, 22}, 0.0f, 1.0f, &fine); });
    };
    // The press lands exactly on the fraction 0.5 that value already holds, so nothing changes.
    press(kX + 8 + 1000, kY + 5);
    fineSlider();
    EXPECT_FALSE(changed);
    // One pixel changes the fraction by 0.05 %, which is below the 0.1 % threshold. The knob is
    // drawn at 1001, but fine stays 0.5.
    moveTo(kX + 8 + 1001, kY + 5);
    fineSlider();
    EXPECT_FALSE(changed);
    EXPECT_EQ(fine, 0.5f);
    EXPECT_EQ(painter.last(PaintOp::Slider)->knob.x, 1001);
    // Three pixels from the kept 0.5 is 0.15 %, which passes the threshold, so fine becomes
    // 0.5015.
    moveTo(kX + 8 + 1003, kY + 5);
    fineSlider();
    EXPECT_TRUE(changed);
    EXPECT_FLOAT_EQ(fine, 0.5015f);
}

TEST_F(Slider, AnEmptyRangeDoesNotBreakTheFraction)
{
    value = 3.0f;
    bool changed = true;
    // With min equal to max, the knob is drawn at 0 and nothing is reported as changed.
    place([&] { changed = ui.horizontalSlider(nv::nullRect, 3.0f, 3.0f, &value); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(drawn().knob.x, 0);
}

// ----------------------------------------------------------------- list box

const char* kThree[] = {"zero", "one", "two"};

class ListBox : public Widgets {
protected:
    bool pass()
    {
        bool changed = false;
        place([&] { changed = ui.listBox(nv::nullRect, 3, kThree, &selected); });
        return changed;
    }
    // 7 is outside the three rows. It is passed to the painter as it stands.
    int selected = 7;
};

// above counts pixels upward from the box's bottom edge at kY.
struct RowCase {
    int above;  // pixels above the box's bottom
    int row;
};

class ListRows : public ListBox, public testing::WithParamInterface<RowCase> {};

TEST_P(ListRows, AReleaseSelectsTheRowCountedFromTheTop)
{
    click(kX + 10, kY + GetParam().above);
    EXPECT_TRUE(pass());
    EXPECT_EQ(selected, GetParam().row);
}

// The box is 3 x 19 + 6 = 63 high. From the bottom up, the 3-pixel margin and the lowest 19-pixel
// row together give row 2 for 0..21. Row 1 covers 22..40 and row 0 covers 41..59, and the top
// margin at 60..62 gives -1.
INSTANTIATE_TEST_SUITE_P(ThreeItems, ListRows,
                         testing::Values(RowCase{0, 2}, RowCase{21, 2}, RowCase{22, 1}, RowCase{40, 1},
                                         RowCase{41, 0}, RowCase{59, 0}, RowCase{60, -1}, RowCase{62, -1}));

TEST_F(ListBox, ItsRowsAndTheHoveredRowAreDrawn)
{
    moveTo(kX + 10, kY + 30);
    pass();
    const PaintCall* l = painter.last(PaintOp::ListBox);
    // The widest item "zero" gives 2 + 24 = 26 for rt, and the box adds 12 to that width. The
    // inner rect is one row, 32 x 19, 3 in from the corner.
    EXPECT_EQ(l->r, (Rect{kX, kY, 2 + 24 + 12, 63}));
    EXPECT_EQ(l->inner, (Rect{3, 3, 32, 19}));
    EXPECT_EQ(l->rt, (Rect{3, 3, 26, 16}));
    // A cursor 30 above the bottom lies in 22..40, so row 1 is hovered.
    EXPECT_EQ(l->hovered, 1);
    EXPECT_EQ(l->selected, 7);
}

// The release lands on row 1, which is already selected, so the call returns false and the capture
// ends with the release.
TEST_F(ListBox, AClickOnTheSelectedRowChangesNothing)
{
    selected = 1;
    click(kX + 10, kY + 30);
    EXPECT_FALSE(pass());
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(ui.mouseCaptured);
}

TEST_F(ListBox, AGivenHeightWithoutItemsOrWithTinyRowsSelectsNothingOutOfRange)
{
    int none = 5;
    click(kX + 4, kY + 1);
    bool changed = true;
    // With no items, the inner height is 40 - 6 = 34. A click in the bottom margin still counts as
    // a change and sets the value to -1.
    place([&] { changed = ui.listBox(Rect{0, 0, 60, 40}, 0, nullptr, &none); });
    EXPECT_EQ(painter.last(PaintOp::ListBox)->inner.h, 34);
    EXPECT_TRUE(changed);
    EXPECT_EQ(none, -1);
    // Rows 2 pixels high: the margin above would give row 3 of 3.
    int tiny = 0;
    click(kX + 4, kY + 1);
    // The inner height is 12 - 6 = 6, so the rows are 2 high. A row number that comes out past the
    // last row becomes -1.
    place([&] { ui.listBox(Rect{0, 0, 60, 12}, 3, kThree, &tiny); });
    EXPECT_EQ(tiny, -1);
}

// ---------------------------------------------------------------- combo box

const char* kFour[] = {"alpha", "beta", "gamma", "delta"};

class Combo : public Widgets {
protected:
    // The box at (20, 120); its list opens below it.
    bool pass()
    {
        bool chosen = false;
        // The group anchored at 15, 115 places the box at 20, 120, which leaves room below it for
        // the open list.
        frameAt(Rect{15, 115, 0, 0}, [&] { chosen = ui.comboBox(nv::nullRect, 4, kFour, &selected); });
        return chosen;
    }
    int selected = 0;
};

TEST_F(Combo, ClosedItShowsTheSelectedOption)
{
    pass();
    const PaintCall* c = painter.last(PaintOp::ComboBox);
    EXPECT_EQ(c->text, "alpha");
    // Widest option "alpha"/"gamma"/"delta": 32; plus the 16-pixel arrow and 9.
    EXPECT_EQ(c->r, (Rect{20, 120, 32 + 16 + 9, 22}));
    EXPECT_EQ(c->inner, (Rect{38, 3, 16, 16}));
    EXPECT_EQ(painter.last(PaintOp::ComboOptions), nullptr);
}

TEST_F(Combo, AClickOpensTheListAndAReleaseOnAnOptionChoosesIt)
{
    // A click on the box opens the list and takes the focus but chooses nothing, so the call
    // returns false.
    click(25, 125);
    EXPECT_FALSE(pass());
    EXPECT_TRUE(ui.hasFocus);
    const PaintCall* list = painter.last(PaintOp::ComboOptions);
    ASSERT_NE(list, nullptr);
    // The list is 4 x 19 + 6 = 82 high and hangs below the box's bottom at 120. Its width is 32 +
    // 12, as in the list box.
    EXPECT_EQ(list->r, (Rect{20, 120 - 82, 44, 82}));
    EXPECT_TRUE(painter.last(PaintOp::ComboBox)->isDown);
    // Still open in the next frame, with the hovered option.
    moveTo(30, 120 - 3 - 19 - 19 - 5);  // third row from the top
    EXPECT_FALSE(pass());
    EXPECT_EQ(painter.last(PaintOp::ComboOptions)->hovered, 2);
    // A press alone keeps the list open. Only the release on an option chooses it.
    press(30, 120 - 3 - 19 - 19 - 5);
    EXPECT_FALSE(pass());
    EXPECT_TRUE(ui.hasFocus);
    release(30, 120 - 3 - 19 - 19 - 5);
    // The release chooses option 2, returns true and drops the focus. The next frame draws the box
    // closed, showing "gamma".
    EXPECT_TRUE(pass());
    EXPECT_EQ(selected, 2);
    EXPECT_FALSE(ui.hasFocus);
    EXPECT_FALSE(pass());
    EXPECT_EQ(painter.last(PaintOp::ComboOptions), nullptr);
    EXPECT_EQ(painter.last(PaintOp::ComboBox)->text, "gamma");
}

TEST_F(Combo, AReleaseOnTheListDoesNotReachTheWidgetBelowIt)
{
    click(25, 125);
    pass();
    // The button group anchored at 15, 45 puts the button at 20, 50, under the list that spans
    // 38..120.
    click(30, 60);  // over the open list, and over a button drawn there
    bool buttonClicked = true;
    bool chosen = false;
    frame([&] {
        ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{15, 115, 0, 0});
        chosen = ui.comboBox(nv::nullRect, 4, kFour, &selected);
        ui.endGroup();
        ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{15, 45, 0, 0});
        buttonClicked = ui.button(nv::nullRect, "under");
        ui.endGroup();
    });
    // The combo box is drawn first in this frame and takes the release. The button drawn after it
    // in the same frame does not report a click.
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(buttonClicked);
}

TEST_F(Combo, APressElsewhereClosesTheList)
{
    click(25, 125);
    pass();
    // A press outside both the box and the list drops the focus in that frame, and selected stays
    // 0.
    press(300, 280);
    EXPECT_FALSE(pass());
    EXPECT_FALSE(ui.hasFocus);
    release(300, 280);
    pass();
    EXPECT_EQ(painter.last(PaintOp::ComboOptions), nullptr);
    EXPECT_EQ(selected, 0);
}

TEST_F(Combo, ASecondClickOnTheBoxClosesIt)
{
    click(25, 125);
    pass();
    // A second click on the box closes it without choosing, and no list is drawn in the following
    // frame.
    click(25, 125);
    EXPECT_FALSE(pass());
    EXPECT_FALSE(ui.hasFocus);
    pass();
    EXPECT_EQ(painter.last(PaintOp::ComboOptions), nullptr);
}

}  // namespace
