// A widget context on the recording painter in a 400 x 300 window, with
// input given in the toolkit's coordinates (y upward).
#pragma once

#include <gtest/gtest.h>

#include "recording_painter.h"
#include "ui_context.h"

class UiDriver : public testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    UiDriver() { ui.reshape(kWidth, kHeight); }

    void moveTo(int x, int y) { ui.mouseMotion(x, kHeight - y); }
    void press(int x, int y, int modifiers = 0) { ui.mouse(0, 1, modifiers, x, kHeight - y); }
    void release(int x, int y, int modifiers = 0) { ui.mouse(0, 0, modifiers, x, kHeight - y); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    void key(unsigned char k) { ui.keyboard(k, 0, 0); }

    // One frame: begin, the widgets, end; the painter keeps only its calls.
    template <class Widgets> void frame(Widgets widgets)
    {
        painter.calls.clear();
        ui.begin();
        widgets();
        ui.end();
    }

    // One frame with the widgets alone in an absolute group opened at `at`.
    template <class Widgets> void frameAt(const nv::Rect& at, Widgets widgets)
    {
        frame([&] {
            ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, at);
            widgets();
            ui.endGroup();
        });
    }

    RecordingPainter painter;
    nv::UIContext ui{painter};
};
