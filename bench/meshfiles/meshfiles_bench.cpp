// Writing and reading back a DirectX text file of a 4-million-triangle mesh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "mesh_writers.h"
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

void BM_WriteX4MTriangles(benchmark::State& state)
{
    varRef tree = gridMesh(kSide);
    for (auto _ : state) writeX(tree, benchFile());
    state.counters["triangles"] = double(tree["meshes"][0]["verti"].rCa().height);
    state.counters["MB"] = double(std::filesystem::file_size(benchFile())) / 1e6;
}
BENCHMARK(BM_WriteX4MTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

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

}  // namespace
