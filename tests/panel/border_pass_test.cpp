// The panel's and the dialog's widget passes with every kind of "-b" border:
// ordinary ones give the exact panel area, huge ones (up to int's limits)
// leave the layout in range, the panel off the window or empty.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dir_dialog.h"
#include "meshfiles_fixtures.h"
#include "options.h"
#include "panel_fixture.h"
#include "temp_dir.h"

namespace {

// Far beyond any window; a wrapped-around int lies beyond it.
constexpr long kInRange = 1L << 26;

void expectInRange(const std::vector<PaintCall>& calls, int border)
{
    for (const PaintCall& c : calls)
        for (int v : {c.r.x, c.r.y, c.r.w, c.r.h, c.rt.x, c.rt.y, c.rt.w, c.rt.h}) {
            ASSERT_LE(std::labs(v), kInRange) << "border " << border << ", widget \"" << c.text << "\"";
        }
}

// The outer frame of a pass: the last frame drawn.
nv::Rect outerFrame(const RecordingPainter& painter)
{
    const PaintCall* frame = painter.last(PaintOp::Frame);
    return frame ? frame->r : nv::Rect{};
}

class Borders : public PanelTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override
    {
        dialogDriver.reset();
        dialog.reset();
        workDir.reset();
        PanelTest::TearDown();
    }

    // A dialog listing files too, in a directory with sub-directories and
    // files, drawn once and clicked in its middle.
    void dialogPass()
    {
        for (int i = 0; i < 40; ++i) {
            std::filesystem::create_directories(temp / ("d" + std::to_string(i)));
            std::ofstream(temp / ("f" + std::to_string(i))) << "x";
        }
        workDir = std::make_unique<ScopedWorkDir>(temp.path());
        CapturedStream out(std::cout);
        dialog = std::make_unique<DirDialog>(false);
        dialog->width = 1024;
        dialog->height = 900;
        dialog->ui.reshape(1024, 900);
        dialogDriver = std::make_unique<WidgetDriver>(dialog->ui, dialogPainter, [this] { dialog->draw(); });
        dialogDriver->clickAt(512, 450);
        dialog->ui.keyboard('x', 0, 0);
        dialogDriver->pass();
    }

    TempDir temp;
    std::unique_ptr<ScopedWorkDir> workDir;
    std::unique_ptr<DirDialog> dialog;
    PassPainter dialogPainter;
    std::unique_ptr<WidgetDriver> dialogDriver;
};

TEST_P(Borders, LeaveThePanelAndTheDialogLayoutInRange)
{
    const int border = GetParam();
    optBorder = border;
    withVolume(blockVolume());
    v().openMenu = MenuFile;
    panel->clickAt(512, 450);
    expectInRange(painter.calls, border);
    ASSERT_TRUE(painter.last(PaintOp::Frame));
    v().showHelp = true;
    panel->pass();
    expectInRange(painter.calls, border);

    dialogPass();
    expectInRange(dialogPainter.calls, border);
    EXPECT_TRUE(dialogPainter.last(PaintOp::LineEdit));
}

INSTANTIATE_TEST_SUITE_P(Huge, Borders,
                         testing::Values(1 << 30, (1 << 30) - 1, (1 << 30) + 1, -(1 << 30), -(1 << 30) + 1,
                                         -(1 << 30) - 1, INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1));
INSTANTIATE_TEST_SUITE_P(Ordinary, Borders, testing::Values(0, 25, -25));

// Ordinary borders keep the exact area: the frame inset by the border, its
// group one margin further in.
TEST_F(Borders, OrdinaryBordersInsetThePanelAndTheDialogExactly)
{
    for (int border : {0, 25, -25, 300}) {
        optBorder = border;
        panel->pass();
        EXPECT_EQ(outerFrame(painter), (nv::Rect{border + 5, border + 5, 1024 - 2 * border, 900 - 2 * border}));
    }
    optBorder = 40;
    dialogPass();
    EXPECT_EQ(outerFrame(dialogPainter), (nv::Rect{45, 45, 1024 - 80, 900 - 80}));
}

}  // namespace
