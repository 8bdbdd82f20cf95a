// The control panel of a viewer in the test's window, drawn on a recording
// painter and clicked through the viewer's widget context.
#pragma once

#include <algorithm>
#include <memory>

#include "viewer_commands.h"
#include "viewer_fixture.h"
#include "widget_driver.h"

class PanelTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        panel = std::make_unique<WidgetDriver>(v().ui, painter, [this] { drawControlPanel(v()); });
        panel->pass();
    }
    void TearDown() override
    {
        panel.reset();
        ViewerTest::TearDown();
    }

    // Loads a volume and draws the panel again.
    void withVolume(const TestSeries& s)
    {
        loadVolume(s);
        panel->pass();
    }

    // The slider drawn right after the widget with this text (its n-th one).
    const PaintCall* sliderAfter(const std::string& text, int n = 0) const
    {
        bool seen = false;
        for (const PaintCall& c : painter.calls) {
            if (!seen) {
                seen = c.text == text && c.op != PaintOp::Frame;
                continue;
            }
            if (c.op == PaintOp::Slider && n-- == 0) return &c;
        }
        return nullptr;
    }

    // Presses on a slider at `offset` pixels from the knob's zero position
    // (the value is min + offset / rail width x range), then releases there.
    // Offsets beyond either end press the slider's first or last pixel.
    void dragSlider(const PaintCall& slider, int offset)
    {
        const nv::Rect r = slider.r;
        const int x0 = r.x + slider.inner.x + static_cast<int>(slider.knob.w * 0.5);
        const int x = std::min(std::max(x0 + offset, r.x), r.x + r.w - 1);
        panel->clickAt(x, r.y + r.h / 2);
    }

    PassPainter painter;
    std::unique_ptr<WidgetDriver> panel;
};

// A small volume whose centre block lies above 200.
inline TestSeries blockVolume()
{
    TestSeries s;
    s.width = 8;
    s.height = 8;
    s.slices = 6;
    s.rfov = 80;
    s.thick = 10;
    s.value = [](int x, int y, int z) { return x > 1 && x < 6 && y > 1 && y < 6 && z > 0 && z < 5 ? 1000 : -1000; };
    return s;
}
