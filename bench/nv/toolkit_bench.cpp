// One widget pass of about 60 widgets through the GL painter in a window.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "gpu_test_window.h"
#include "glut_ui_context.h"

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

// 20 labels, 15 buttons, 10 checks, 10 sliders and a 5-row list box: 56
// widgets in 5 groups.
void widgetPass(nv::UIContext& ui, PanelState& s)
{
    ui.begin();
    ui.beginFrame(nv::GroupLayoutAbsolute, nv::Rect{25, 25, kWidth - 50, kHeight - 50});
    ui.beginGroup(0x0554);
    ui.beginGroup(0x0552);
    for (int i = 0; i < 15; ++i) ui.button(nv::nullRect, kButtons[i]);
    ui.endGroup();
    ui.beginGroup(0x0552);
    for (int i = 0; i < 10; ++i) ui.checkButton(nv::nullRect, kButtons[i], &s.checks[i]);
    ui.listBox(nv::nullRect, 5, kRows, &s.row);
    ui.endGroup();
    ui.endGroup();
    ui.beginGroup(0x0662);
    for (int i = 0; i < 10; ++i) ui.horizontalSlider(nv::nullRect, 0.0f, 1.0f, &s.sliders[i]);
    ui.endGroup();
    ui.beginGroup(0x0992);
    for (int i = 0; i < 20; ++i) ui.label(nv::nullRect, s.labels[i], i % 4 == 0 ? 1 : 0);
    ui.endGroup();
    ui.endFrame();
    ui.end();
}

// CPU time of the pass as issued; the GL pipeline is drained every pass.
void BM_WidgetPass(benchmark::State& state)
{
    testGpuContext();
    testWindowSize(kWidth, kHeight);
    nv::GlutUIContext ui;
    ui.reshape(kWidth, kHeight);
    PanelState s;
    widgetPass(ui, s);
    glFinish();
    for (auto _ : state) {
        widgetPass(ui, s);
        glFinish();
    }
    state.counters["widgets"] = 56;
}
BENCHMARK(BM_WidgetPass)->Unit(benchmark::kMicrosecond);

}  // namespace
