/*
 * Tests the global progress box messBox. MessOpen creates it, sized from windowSize and holding a
 * draw callback. MessText and MessProgress store their value and redraw at once, and MessDestroy
 * removes the box. Here the callback is record, which appends the box's text and progress to
 * drawn, so each test can count redraws and see what each one showed. The stdout trace lines and
 * the case with no box, where every call is silent, are checked too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mess_box.h"
#include "window_size.h"

namespace {
struct Drawn {
    std::string text;
    float progress;
};
// One entry per redraw, in call order, shared by record and the tests.
std::vector<Drawn> drawn;

void record(MessBox& box)
{
    drawn.push_back({box.text, box.progress});
}

class MessBoxState : public testing::Test {
protected:
    void SetUp() override
    {
        // Emptying drawn and destroying any leftover box makes each test start with no box and no
        // redraws.
        drawn.clear();
        MessDestroy();
    }
    void TearDown() override { MessDestroy(); }
};
}  // namespace

TEST_F(MessBoxState, ReportsWithoutABoxDoNothing)
{
    testing::internal::CaptureStdout();
    MessText("Go Read Images");
    MessProgress(0.5f);
    MessDestroy();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(messBox);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(MessBoxState, EachChangeRedrawsAtOnce)
{
    windowSize = {640, 480};
    testing::internal::CaptureStdout();
    MessOpen(record);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "      Mess Init \"Mess Init\"\n");
    ASSERT_TRUE(messBox);
    EXPECT_EQ(messBox->width, 640);
    EXPECT_EQ(messBox->height, 480);
    EXPECT_TRUE(drawn.empty());  // opening draws nothing

    // Three calls give three redraws. The first still shows the initial progress 0, and each later
    // redraw keeps whatever the other call last set.
    MessText("Index Files 30");
    MessProgress(0.4f);
    MessText("Go Read Images");
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, "Index Files 30");
    EXPECT_EQ(drawn[0].progress, 0.0f);
    EXPECT_EQ(drawn[1].text, "Index Files 30");
    EXPECT_EQ(drawn[1].progress, 0.4f);
    EXPECT_EQ(drawn[2].text, "Go Read Images");
    EXPECT_EQ(drawn[2].progress, 0.4f);
}

TEST_F(MessBoxState, SecondOpenReplacesTheBox)
{
    windowSize = {100, 50};
    MessOpen(record);
    MessText("old");
    MessProgress(0.7f);
    windowSize = {300, 200};
    testing::internal::CaptureStdout();
    // Reopening first destroys the old box, then starts a new one with empty text, zero progress
    // and the current windowSize.
    MessOpen(record);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   Mess Destroy \"Mess Destroy\"\n      Mess Init \"Mess Init\"\n");
    EXPECT_EQ(messBox->text, "");
    EXPECT_EQ(messBox->progress, 0.0f);
    EXPECT_EQ(messBox->width, 300);

    windowSize = {900, 900};  // a resize does not change an open box
    EXPECT_EQ(messBox->width, 300);

    testing::internal::CaptureStdout();
    // A second destroy with no box left prints nothing.
    MessDestroy();
    MessDestroy();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "   Mess Destroy \"Mess Destroy\"\n");
    EXPECT_FALSE(messBox);
}
