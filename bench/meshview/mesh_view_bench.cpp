// Picking and drawing the prepared bone surface of the head phantom in a
// 1024 x 900 window.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <ctime>
#include <memory>

#include "../march/ct_phantom.h"
#include "cpu_xcreate.h"
#include "gpu_test_window.h"
#include "gpu_util_program.h"
#include "mesh_draw.h"
#include "mesh_pick.h"
#include "mesh_prepare.h"
#include "mesh_storage.h"

namespace {

constexpr int kWidth = 1024, kHeight = 900;

void setView()
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, double(kWidth) / kHeight, 10.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -1300);
    glRotatef(-70, 1, 0, 0);
    glTranslatef(-256, -250, -200);
}

void drawFrame(MeshStorage& store)
{
    store.lightProgram->Bind();
    store.lightProgram->SetUniform("ampl", 1.0f);
    drawMeshes(store, false);
    store.lightProgram->Unbind();
}

// The marched, prepared and once drawn bone surface.
MeshStorage& phantomStore()
{
    static MeshStorage* store = [] {
        testGpuContext();
        testWindowSize(kWidth, kHeight);
        QuietStdout quiet;
        auto* s = new MeshStorage;
        std::vector<varRef> slices = makeHeadPhantomSlices();
        CpuXCreate step;
        s->root = marchPhantom(step, slices);
        slices.clear();
        prepareMeshes(*s, false, false, true);
        s->minMeshSize = 0;
        setView();
        drawFrame(*s);  // uploads the buffers
        glFinish();
        return s;
    }();
    return *store;
}

void reportSurface(benchmark::State& state, MeshStorage& store)
{
    const cNameSpaceArray& meshes = store.root["meshes"].rNsa();
    int64_t triangles = 0;
    for (int i = 0; i < meshes.size(); ++i) triangles += meshes[i]["verti"].rCa().height;
    state.counters["records"] = meshes.size();
    state.counters["triangles"] = double(triangles);
    state.counters["record0_triangles"] = meshes[0]["verti"].rCa().height;
    state.counters["vertices"] = meshes[0]["vert"].rCa().height;
}

// A click in the middle of the window, on the skull.
void BM_PickMesh(benchmark::State& state)
{
    MeshStorage& store = phantomStore();
    int picked = -1;
    for (auto _ : state) picked = pickMesh(store, kWidth / 2, kHeight / 2, 0, 0.0f);
    if (picked < 0) state.SkipWithError("the click missed the surface");
    reportSurface(state, store);
    state.counters["picked"] = picked;
}
BENCHMARK(BM_PickMesh)->Unit(benchmark::kMillisecond)->MinTime(1.0);

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// The driver's share of a frame: the same draw calls made directly from the
// buffers drawMeshes left in the records.
void drawBuffersDirectly(MeshStorage& store)
{
    store.lightProgram->Bind();
    const cNameSpaceArray& meshes = store.root["meshes"].rNsa();
    GLuint vertexBuffer = 0;
    size_t vertexFloats = 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    for (int i = 0; i < meshes.size(); ++i) {
        const varRef& r = meshes[i];
        if (r.exists("vbo")) {
            vertexBuffer = GLuint(r["vbo"].rInt());
            vertexFloats = 3 * size_t(r["vert"].rCa().height);
        }
        const int triangles = r["verti"].rCa().height;
        if (r["disablePaint"].rInt() != 0 || triangles <= store.minMeshSize) continue;
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLuint(r["vboi"].rInt()));
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(4 * vertexFloats));
        glDrawElements(GL_TRIANGLES, 3 * triangles, GL_UNSIGNED_INT, nullptr);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    store.lightProgram->Unbind();
}

template <class Draw> double frameCpuMs(Draw draw)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    const double start = threadCpuMs();
    draw();
    const double ms = threadCpuMs() - start;
    glFinish();
    return ms;
}

// One frame after the upload: the thread's CPU time inside drawMeshes. The
// software renderer does its vertex work inside the draw calls, so the same
// calls made directly are measured beside it as the baseline.
void BM_DrawMeshesFrame(benchmark::State& state)
{
    MeshStorage& store = phantomStore();
    double ours = 0, direct = 0;
    for (auto _ : state) {
        const double ms = frameCpuMs([&] { drawFrame(store); });
        state.SetIterationTime(ms * 1e-3);
        ours += ms;
        state.PauseTiming();
        direct += frameCpuMs([&] { drawBuffersDirectly(store); });
        state.ResumeTiming();
    }
    reportSurface(state, store);
    state.counters["direct_calls_ms"] = direct / state.iterations();
    state.counters["ratio_to_direct"] = ours / direct;
}
BENCHMARK(BM_DrawMeshesFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// drawMeshes' own work per frame: every record visited (colour, buffers, shown
// set, uniform), none large enough to reach the driver.
void BM_DrawMeshesOwnWork(benchmark::State& state)
{
    MeshStorage& store = phantomStore();
    store.minMeshSize = 1 << 30;
    for (auto _ : state) state.SetIterationTime(frameCpuMs([&] { drawFrame(store); }) * 1e-3);
    store.minMeshSize = 0;
    reportSurface(state, store);
}
BENCHMARK(BM_DrawMeshesOwnWork)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
