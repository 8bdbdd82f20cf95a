// The viewer on the 512 x 512 x 400 head phantom: makeMesh from a loaded
// volume, one displayFrame of the marched surface, and the program's start-up
// from process start to the first drawn frame. And the program's peak memory
// with one slice at the frame limit (8192 x 8192 grey), written as a series
// file with "-out", and on large mesh files until their meshes are drawn.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "cpu_xcreate.h"
#include "ct_phantom.h"
#include "dicom_fixtures.h"
#include "dicom_hostile.h"
#include "gpu_test_window.h"
#include "init_and_run.h"
#include "large_mesh_files.h"
#include "mesh_file_run.h"
#include "sound_jpeg_frame.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "volume_test_series.h"
#include "x_program.h"

namespace {

TestSeries phantomGeometry()
{
    TestSeries s;
    s.width = kPhantomX;
    s.height = kPhantomY;
    s.slices = kPhantomZ;
    s.rfov = 250;
    s.thick = -0.5f;
    s.position[0] = -125;
    s.position[1] = -125;
    s.position[2] = 100;
    return s;
}

// One viewer with the phantom loaded, for the life of the program.
Viewer& loadedViewer()
{
    static Viewer* v = [] {
        testGpuContext();
        testWindowSize(1024, 900);
        auto* made = new Viewer;
        viewer = made;
        setCameraStart(*made);
        made->meshSt = std::make_unique<MeshStorage>();
        made->meshSt->minMeshSize = 150;
        made->imageSt = std::make_unique<ImageStorage>();
        ImageStorage& image = *made->imageSt;
        QuietStdout quiet;
        std::vector<varRef> slices = makeHeadPhantomSlices();
        varRef head = makeSeriesHead(phantomGeometry());
        image.process(head);
        for (varRef& s : slices) image.process(s);
        varRef end = makeSeriesEnd();
        image.process(end);
        image.level = kBoneLevel;
        const float* c = image.volumeCenter;
        made->markers[0] = {c[0], c[1], c[2]};
        onReshape(*made, 1024, 900);
        return made;
    }();
    return *v;
}

void countMeshes(benchmark::State& state, MeshStorage& store)
{
    int meshes = 0;
    double triangles = 0;
    if (store.root.exists("meshes")) {
        const cNameSpaceArray& list = store.root["meshes"].rNsa();
        meshes = list.size();
        for (int i = 0; i < meshes; ++i) triangles += list[i]["verti"].rCa().height;
    }
    state.counters["meshes"] = meshes;
    state.counters["triangles"] = triangles;
}

void BM_MakeMeshFromLoadedVolume(benchmark::State& state)
{
    Viewer& v = loadedViewer();
    for (auto _ : state) {
        QuietStdout quiet;
        makeMesh(v);
    }
    countMeshes(state, *v.meshSt);
    state.counters["peak_MB"] = peakMemoryMegabytes();
}
BENCHMARK(BM_MakeMeshFromLoadedVolume)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_DisplayFrameOfTheSurface(benchmark::State& state)
{
    Viewer& v = loadedViewer();
    if (!v.meshSt->root.exists("meshes")) {
        QuietStdout quiet;
        makeMesh(v);
    }
    displayFrame(v);  // buffers are made on the first frame
    glFinish();
    for (auto _ : state) {
        displayFrame(v);
        glFinish();
    }
    countMeshes(state, *v.meshSt);
}
BENCHMARK(BM_DisplayFrameOfTheSurface)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The phantom written as DICOM files once.
const std::string& phantomDirectory()
{
    static dicomfx::TempDir dir;
    static const std::string path = [] {
        dicomfx::Phantom p;
        p.shape = dicomfx::Shape::Head;
        p.rows = p.cols = kPhantomX;
        p.slices = kPhantomZ;
        p.spacing = 0.45;
        p.origin[0] = p.origin[1] = -115.2;
        p.origin[2] = 100;
        p.step[2] = -0.5;
        p.shuffledNames = false;
        const std::string d = dir / "head512";
        dicomfx::writePhantomSeries(d, p);
        return d;
    }();
    return path;
}

double timerLine(const std::string& out, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(out, m, std::regex(name + " time ([0-9.]+) ms"))) return std::stod(m[1]);
    return -1;
}

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    const std::string& dir = phantomDirectory();
    PrivateXServer server;
    XSession session(server.display());
    dicomfx::TempDir work;
    double toWindow = 0, toFrame = 0, read = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ChildProcess app({volmeshPath(), "-in", dir}, work.path(), {"DISPLAY=" + server.display()});
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
        waitUntil([&] { return session.windowShown("glutFrame", 1024, 900); }, 120);
        toWindow = seconds();
        waitUntil(
            [&] {
                // The slice panel drawn and the control panel's "File" button
                // over it at the top left: a frame of ours.
                const Screenshot s = session.grab(1024, 900);
                auto lit = [](const Rgb& p) { return p[0] + p[1] + p[2] > 30; };
                return s.count(124, 0, 900, 900, lit) > 20000 && s.count(30, 20, 50, 30, lit) > 20;
            },
            120);
        toFrame = seconds();
        state.SetIterationTime(toFrame);
        read = timerLine(app.out(), "Dicom Read");
        session.tap("q", {});
        app.waitExit(60);
    }
    state.counters["window_ms"] = toWindow * 1000;
    state.counters["dicom_read_cpu_ms"] = read;  // clock() over all reader threads
    state.counters["first_frame_ms"] = toFrame * 1000;
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

// One slice of 8192 x 8192 read with "-in DIR -out FILE -r 0": blank 8-bit
// JPEG-LS (DicomImage's route), uncompressed 16-bit zeros (the direct route),
// and a blank 8-bit progressive stream with empty scans up to the bound on
// scans x blocks.
void BM_OneSliceAtTheFrameLimit(benchmark::State& state)
{
    constexpr int kSide = 8192;
    dicomfx::TempDir work;
    const std::string dir = work / "slice", file = dir + "/a.dcm";
    std::filesystem::create_directories(dir);
    const dicomfx::Phantom p;
    switch (state.range(0)) {
    case 0: dicomfx::writeBlankJpegLs8(file, p, 0, kSide); break;
    case 1: dicomfx::writeZeroSlice16(file, p, 0, kSide); break;
    default: {
        const int scans = int(kMaxProgressiveBlocks / ((kSide / 8) * (kSide / 8)));
        dicomfx::writeEmptyScans(file, p, 0, kSide, scans - dicomfx::kEncoderProgressiveScans);
        break;
    }
    }
    PrivateXServer server;
    long peakKb = 0;
    for (auto _ : state) {
        ChildProcess app({volmeshPath(), "-in", dir, "-out", work / "series.vms", "-r", "0"}, work.path(),
                         {"DISPLAY=" + server.display()});
        if (app.waitExit(600) != std::optional<int>(0)) state.SkipWithError("no series file written");
        peakKb = app.peakKb();
    }
    state.counters["peak_mb"] = double(peakKb) / 1024;
    state.counters["bytes_per_sample"] = double(peakKb) * 1024 / (double(kSide) * kSide);
}
BENCHMARK(BM_OneSliceAtTheFrameLimit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The program on 100,000 one-triangle DirectX meshes (argument 0) and on 20
// 3DS objects of 65,535 faces (argument 1), each until its meshes are drawn,
// and on a one-mesh file of the same kind in the same run: what the large
// file costs above the small one, per mesh and per face.
void BM_MeshFilePeakMemory(benchmark::State& state)
{
    using namespace largefx;
    dicomfx::TempDir work;
    const std::string small = work / "small", large = work / "large";
    const bool directX = state.range(0) == 0;
    const double count = directX ? kManyMeshes : double(kManyObjects) * kObjectFaces;
    if (directX) {
        writeOneTriangleMeshesX(small, 1);
        writeOneTriangleMeshesX(large, kManyMeshes);
    } else {
        dicomfx::writeTextFile(small, gridObjects3ds(1, 2));
        dicomfx::writeTextFile(large, gridObjects3ds(kManyObjects, kObjectFaces));
    }
    PrivateXServer server;
    XSession session(server.display());
    long smallKb = 0, largeKb = 0;
    for (auto _ : state) {
        const MeshFileRun base = runOnMeshFile(server.display(), session, small, work.path(), 120);
        const MeshFileRun run = runOnMeshFile(server.display(), session, large, work.path(), 600);
        if (!base.drawn || !run.drawn || base.status != std::optional<int>(0) || run.status != std::optional<int>(0))
            state.SkipWithError("the meshes were not drawn");
        smallKb = base.peakKb;
        largeKb = run.peakKb;
    }
    state.counters["peak_mb"] = double(largeKb) / 1024;
    state.counters["one_mesh_peak_mb"] = double(smallKb) / 1024;
    state.counters[directX ? "bytes_per_mesh" : "bytes_per_face"] = double(largeKb - smallKb) * 1024 / count;
}
BENCHMARK(BM_MeshFilePeakMemory)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
