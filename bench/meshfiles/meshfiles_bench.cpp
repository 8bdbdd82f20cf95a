// Writing and reading back a DirectX text file of a 4-million-triangle mesh,
// the export of the same mesh as the junk set, and the 3DS import of many
// objects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "file_bytes.h"
#include "loader_3ds.h"
#include "mesh_export.h"
#include "mesh_writers.h"
#include "meshfiles_3ds_builder.h"
#include "quiet_streams.h"
#include "x_reader.h"

namespace {

// A wavy grid of side x side vertices, two triangles per cell.
varRef gridMesh(int side)
{
    varRef mesh;
    mesh.create(tNameSpace);
    mesh.add("vert", cArray());
    cArray& vert = mesh["vert"].rCa();
    vert.create(tFloat, 3, side * side, 1);
    float* v = vert.ptr<float>();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            *v++ = -180.25f + 0.3515625f * float(x);
            *v++ = -120.5f + 0.3515625f * float(y);
            *v++ = 40.0f + 0.01f * float((x * 7 + y * 3) % 1000);
        }
    const int cells = (side - 1) * (side - 1);
    mesh.add("verti", cArray());
    cArray& verti = mesh["verti"].rCa();
    verti.create(tInt, 3, 2 * cells, 1);
    int* t = verti.ptr<int>();
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x;
            *t++ = a; *t++ = a + 1; *t++ = a + side;
            *t++ = a + 1; *t++ = a + side + 1; *t++ = a + side;
        }
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    root["meshes"].rNsa().push_back(mesh);
    return root;
}

constexpr int kSide = 1415;  // 3,999,368 triangles

std::string benchFile() { return (std::filesystem::temp_directory_path() / "meshfiles_bench.x").string(); }

// Argument: threads (0 takes the machine's cores, 1 is the serial writer).
void BM_WriteX4MTriangles(benchmark::State& state)
{
    varRef tree = gridMesh(kSide);
    for (auto _ : state) {
        // A fresh file each time: truncating the last one costs the file system more than writing.
        // The time includes the sync before the new file is put in place.
        state.PauseTiming();
        std::filesystem::remove(benchFile());
        state.ResumeTiming();
        writeX(tree, benchFile(), static_cast<int>(state.range(0)));
    }
    state.counters["triangles"] = double(tree["meshes"][0]["verti"].rCa().height);
    state.counters["MB"] = double(std::filesystem::file_size(benchFile())) / 1e6;
}
BENCHMARK(BM_WriteX4MTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole export of the mesh as the junk set: compaction, welding (the copy has
// more than 3000 vertices) and a fresh "res.x" written into a scratch working
// directory. Every iteration also writes the mesh alone (untimed, all cores, to
// a fresh file), so "ratio" compares the two under the same load.
void BM_SaveAsX4MTriangles(benchmark::State& state)
{
    varRef tree = gridMesh(kSide);
    tree["meshes"][0].add("disablePaint", 1);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "meshfiles_bench_export";
    std::filesystem::create_directories(dir);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    double saveMs = 0, writeMs = 0;
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir / "res.x");
        state.ResumeTiming();
        const auto start = Clock::now();
        SaveAsX(tree);
        saveMs += since(start);
        state.PauseTiming();
        sink.str("");
        std::filesystem::remove(benchFile());
        const auto writeStart = Clock::now();
        writeX(tree, benchFile());
        writeMs += since(writeStart);
        state.ResumeTiming();
    }
    std::cout.rdbuf(out);
    state.counters["triangles"] = double(tree["meshes"][0]["verti"].rCa().height);
    state.counters["MB"] = double(std::filesystem::file_size(dir / "res.x")) / 1e6;
    state.counters["write_alone_ms"] = writeMs / double(state.iterations());
    state.counters["ratio"] = saveMs / writeMs;
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveAsX4MTriangles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ReadX4MTriangles(benchmark::State& state)
{
    varRef source = gridMesh(kSide);
    writeX(source, benchFile());
    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        varRef tree;
        XReader reader(benchFile());
        reader.parse(tree);
        benchmark::DoNotOptimize(tree);
    }
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    std::filesystem::remove(benchFile());
}
BENCHMARK(BM_ReadX4MTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 3DS file of n one-triangle objects through the import, its echo counted:
// the time per object stays flat as n grows (lib3ds's sorted insert walked
// its whole list for each object before).
void BM_Read3dsObjects(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<build3ds::Object> objects(size_t(n), {"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}});
    const std::string path = benchFile() + ".3ds";
    writeFile(path, build3ds::file(objects));
    uint64_t out = 0;
    for (auto _ : state) {
        QuietStreams counted;
        varRef tree;
        tree.create(tNameSpace);
        Loader3ds(path).load(tree);
        if (tree["meshes"].rNsa().size() != n) state.SkipWithError("meshes missing");
        out = counted.outBytes();
    }
    state.counters["objects_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["out_per_file_byte"] = double(out) / double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Read3dsObjects)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
