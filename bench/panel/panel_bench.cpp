// One control-panel pass through the GL painter, with a volume loaded, three
// markers shown and a mesh selected (volume column, marker rows and every
// information line drawn). Also counts the heap allocations of a pass.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "gl_ui_painter.h"
#include "gpu_test_window.h"
#include "init_and_run.h"
#include "mesh_prepare.h"
#include "meshtools_fixtures.h"
#include "thread_clock.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "volume_test_series.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counting allocator: malloc and free behind the global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

Viewer& panelViewer()
{
    static Viewer* v = [] {
        testGpuContext();
        testWindowSize(1024, 900);
        auto* made = new Viewer;
        viewer = made;
        setCameraStart(*made);
        made->meshSt = std::make_unique<MeshStorage>();
        MeshStorage& store = *made->meshSt;
        store.root.create(tNameSpace);
        store.root.add("meshes", cNameSpaceArray());
        for (int i = 0; i < 4; ++i) store.root["meshes"].rNsa().push_back(squareRecord(40.0f * i, 10, 0, 8));
        prepareMeshes(store, false, false, false);
        store.selected = 2;

        TestSeries s;
        s.width = 64;
        s.height = 64;
        s.slices = 32;
        s.rfov = 200;
        s.thick = 2;
        s.entries = 2;
        made->imageSt = std::make_unique<ImageStorage>();
        feedSeries(*made->imageSt, s);

        made->showMarkers = true;
        made->markers = {{1, 2, 3}, {10, 0, 0}, {0, 20, 0}, {0, 0, 30}};
        made->currentMarker = 1;
        onReshape(*made, 1024, 900);
        return made;
    }();
    return *v;
}

// The painter switched to its unbatched way (each shape through its
// program, text through the glyph display lists) for a few passes; their
// mean CPU time. The pipeline is drained around them and a pass after each
// switch is not counted.
double unbatchedPasses(Viewer& v)
{
    constexpr int kPasses = 4;
    nv::GLUIBatch& batch = static_cast<nv::GLUIPainter*>(v.ui.painter)->batch;
    glFinish();
    batch.enabled = false;
    drawControlPanel(v);
    glFinish();
    const double start = threadCpuMicroseconds();
    for (int i = 0; i < kPasses; ++i) drawControlPanel(v);
    const double us = (threadCpuMicroseconds() - start) / kPasses;
    glFinish();
    batch.enabled = true;
    drawControlPanel(v);
    glFinish();
    return us;
}

// The pipeline is drained every 64 passes, untimed; then the unbatched way
// is timed too, so "ratio" compares the two under the same load.
void BM_ControlPanelPass(benchmark::State& state)
{
    constexpr long kBlock = 64;
    Viewer& v = panelViewer();
    drawControlPanel(v);  // GL resources of the painter made here
    glFinish();
    long passes = 0, blocks = 0, allocs = 0;
    double batchedUs = 0, unbatchedUs = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        const double start = threadCpuMicroseconds();
        drawControlPanel(v);
        batchedUs += threadCpuMicroseconds() - start;
        allocs += allocations.load() - before;
        if (++passes % kBlock != 0) continue;
        state.PauseTiming();
        unbatchedUs += unbatchedPasses(v);
        ++blocks;
        state.ResumeTiming();
    }
    if (blocks == 0) {
        unbatchedUs = unbatchedPasses(v);
        blocks = 1;
    }
    state.counters["allocs/pass"] = static_cast<double>(allocs) / passes;
    state.counters["unbatched_us"] = unbatchedUs / static_cast<double>(blocks);
    state.counters["ratio"] = (unbatchedUs / static_cast<double>(blocks)) / (batchedUs / static_cast<double>(passes));
}
BENCHMARK(BM_ControlPanelPass)->Unit(benchmark::kMicrosecond);

// The GL painter's measuring without its drawing: the panel's own work and
// the toolkit's layout, without the GL driver.
class MeasuringPainter final : public nv::GLUIPainter {
public:
    void begin(const nv::Rect&) override {}
    void end() override {}
    void drawFrame(const nv::Rect&, int, int) override {}
    void drawLabel(const nv::Rect&, const char*, const nv::Rect&, const int&, bool, int) override {}
    void drawButton(const nv::Rect&, const char*, const nv::Rect&, bool, bool, bool, int) override {}
    void drawCheckButton(const nv::Rect&, const char*, const nv::Rect&, const nv::Rect&, bool, bool, bool,
                         int) override
    {
    }
    void drawHorizontalSlider(const nv::Rect&, const nv::Rect&, float, const nv::Rect&, bool, int) override {}
    void drawListBox(const nv::Rect&, int, const char*[], const nv::Rect&, const nv::Rect&, int, int, int) override
    {
    }
};

void BM_ControlPanelPassWithoutDrawing(benchmark::State& state)
{
    Viewer& v = panelViewer();
    MeasuringPainter measuring;
    nv::UIPainter* own = v.ui.painter;
    v.ui.painter = &measuring;
    long passes = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        drawControlPanel(v);
        ++passes;
    }
    state.counters["allocs/pass"] = static_cast<double>(allocations.load() - before) / passes;
    v.ui.painter = own;
}
BENCHMARK(BM_ControlPanelPassWithoutDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
