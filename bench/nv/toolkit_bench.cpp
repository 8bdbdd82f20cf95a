// One widget pass of about 60 widgets through the GL painter in a window.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>

#include "gl_ui_painter.h"
#include "gpu_test_window.h"
#include "glut_ui_context.h"
#include "thread_clock.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 900;

struct PanelState {
    bool checks[10] = {true, false, true, false, true, false, true, false, true, false};
    float sliders[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    int row = 2;
    char labels[20][32];
    PanelState()
    {
        for (int i = 0; i < 20; ++i) std::snprintf(labels[i], sizeof labels[i], "Value %d: %d.%02d", i, i * 7, i * 3);
    }
};

const char* kButtons[] = {"File", "Selected", "Preset Orientation", "Preset WL", "Make Mesh",
                          "Help (F1)", "Open Dicom Dir", "Quit/Exit", "From Up", "From Down",
                          "From Right", "From Left", "From Face", "From Back", "Current (Enter)"};
const char* kRows[] = {"Series 1", "Series 2", "Series 3", "Series 4", "Series 5"};

const char* kNoRows[] = {"", "", "", "", ""};

// 20 labels, 15 buttons, 10 checks, 10 sliders and a 5-row list box: 56
// widgets in 5 groups; without text every caption is empty.
void widgetPass(nv::UIContext& ui, PanelState& s, bool withText)
{
    auto caption = [withText](const char* text) { return withText ? text : ""; };
    ui.begin();
    ui.beginFrame(nv::GroupLayoutAbsolute, nv::Rect{25, 25, kWidth - 50, kHeight - 50});
    ui.beginGroup(0x0554);
    ui.beginGroup(0x0552);
    for (int i = 0; i < 15; ++i) ui.button(nv::nullRect, caption(kButtons[i]));
    ui.endGroup();
    ui.beginGroup(0x0552);
    for (int i = 0; i < 10; ++i) ui.checkButton(nv::nullRect, caption(kButtons[i]), &s.checks[i]);
    ui.listBox(nv::nullRect, 5, withText ? kRows : kNoRows, &s.row);
    ui.endGroup();
    ui.endGroup();
    ui.beginGroup(0x0662);
    for (int i = 0; i < 10; ++i) ui.horizontalSlider(nv::nullRect, 0.0f, 1.0f, &s.sliders[i]);
    ui.endGroup();
    ui.beginGroup(0x0992);
    for (int i = 0; i < 20; ++i) ui.label(nv::nullRect, caption(s.labels[i]), i % 4 == 0 ? 1 : 0);
    ui.endGroup();
    ui.endFrame();
    ui.end();
}

// One pass: its CPU time as issued, and with the drain of the GL pipeline
// that follows it, in microseconds.
struct PassTimes {
    double issued = 0;
    double drained = 0;
};

PassTimes timedPass(nv::UIContext& ui, PanelState& s, bool withText)
{
    const double start = threadCpuMicroseconds();
    widgetPass(ui, s, withText);
    const double issued = threadCpuMicroseconds();
    glFinish();
    return {issued - start, threadCpuMicroseconds() - start};
}

// The painter switched to its unbatched way (each shape through its
// program, text through the glyph display lists) for a few passes; their
// mean CPU time. A pass after each switch is not counted.
double unbatchedPasses(nv::UIContext& ui, PanelState& s, bool withText)
{
    constexpr int kPasses = 4;
    nv::GLUIBatch& batch = static_cast<nv::GLUIPainter*>(ui.painter)->batch;
    batch.enabled = false;
    timedPass(ui, s, withText);
    double us = 0;
    for (int i = 0; i < kPasses; ++i) us += timedPass(ui, s, withText).issued;
    batch.enabled = true;
    timedPass(ui, s, withText);
    return us / kPasses;
}

// CPU time of the pass as issued (the benchmark's time); the GL pipeline is
// drained after every pass, and "drained_us" adds that drain. Argument 1:
// with text; 0: the same shapes with empty captions. Every 64 passes the
// unbatched way is timed (untimed for the benchmark), so "ratio" compares the
// two under the same load.
void BM_WidgetPass(benchmark::State& state)
{
    constexpr long kBlock = 64;
    const bool withText = state.range(0) != 0;
    testGpuContext();
    testWindowSize(kWidth, kHeight);
    nv::GlutUIContext ui;
    ui.reshape(kWidth, kHeight);
    PanelState s;
    timedPass(ui, s, withText);
    double batchedUs = 0, drainedUs = 0, unbatchedUs = 0;
    long passes = 0, blocks = 0;
    for (auto _ : state) {
        const PassTimes t = timedPass(ui, s, withText);
        state.SetIterationTime(t.issued * 1e-6);
        batchedUs += t.issued;
        drainedUs += t.drained;
        if (++passes % kBlock != 0) continue;
        unbatchedUs += unbatchedPasses(ui, s, withText);
        ++blocks;
    }
    if (blocks == 0) {
        unbatchedUs = unbatchedPasses(ui, s, withText);
        blocks = 1;
    }
    state.counters["widgets"] = 56;
    state.counters["drained_us"] = drainedUs / static_cast<double>(passes);
    state.counters["unbatched_us"] = unbatchedUs / static_cast<double>(blocks);
    state.counters["ratio"] = (unbatchedUs / static_cast<double>(blocks)) / (batchedUs / static_cast<double>(passes));
}
BENCHMARK(BM_WidgetPass)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor under every pass above: one small triangle and the drain of the
// GL pipeline in the same window.
void BM_BareFrame(benchmark::State& state)
{
    testGpuContext();
    testWindowSize(kWidth, kHeight);
    for (auto _ : state) {
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.5f, -0.5f);
        glVertex2f(0.5f, -0.5f);
        glVertex2f(0.0f, 0.5f);
        glEnd();
        glFinish();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
