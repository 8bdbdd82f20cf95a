// A test window for the GL painter: a known clear colour, the expected look
// of a table colour blended over it, and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gl_ui_painter.h"
#include "gpu_test_window.h"

class GlWindow : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr float kClear[3] = {0.2f, 0.4f, 0.6f};

    void SetUp() override
    {
        testWindowSize(kWidth, kHeight);
        glClearColor(kClear[0], kClear[1], kClear[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    template <class Draw> void frame(Draw draw)
    {
        painter.begin(nv::Rect{0, 0, kWidth, kHeight});
        draw();
        painter.end();
    }

    static Rgb clearColor() { return {51, 102, 153}; }

    // colour c of the painter's table drawn with its alpha over under.
    Rgb over(int index, Rgb under) const
    {
        const float* c = painter.colorTable[index];
        Rgb out;
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<int>(std::lround(c[i] * 255.0f * c[3] + under[i] * (1.0f - c[3])));
        return out;
    }

    static void expectNear(const Rgb& got, const Rgb& want, int tolerance = 2)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(got[i] - want[i]), tolerance)
                << "channel " << i << ": got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want ("
                << want[0] << ", " << want[1] << ", " << want[2] << ")";
    }

    nv::GLUIPainter painter;
};
