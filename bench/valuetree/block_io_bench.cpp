// Writing and reading a mesh-shaped value tree of about 108 MB through a
// file in /tmp (warm page cache): bytes per second each way.
#include "bio.h"
#include "value_tree.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kVertices = 5'000'000;   // 60 MB of floats
constexpr int kTriangles = 4'000'000;  // 48 MB of ints

const varRef& meshTree()
{
    static const varRef tree = [] {
        varRef mesh;
        mesh.create(tNameSpace);
        mesh.add("disablePaint", 0);
        mesh.add("vert", cArray());
        mesh["vert"].rCa().create(tFloat, 3, kVertices, 1);
        mesh.add("verti", cArray());
        mesh["verti"].rCa().create(tInt, 3, kTriangles, 1);
        float* v = mesh["vert"].rCa().ptr<float>();
        for (int i = 0; i < 3 * kVertices; ++i) v[i] = static_cast<float>(i % 1000) * 0.25f;
        int* t = mesh["verti"].rCa().ptr<int>();
        for (int i = 0; i < 3 * kTriangles; ++i) t[i] = (i * 7) % kVertices;
        cNameSpaceArray meshes;
        meshes.push_back(mesh);
        varRef root;
        root.create(tNameSpace);
        root.add("name", std::string("ROOT"));
        root.add("meshes", meshes);
        return root;
    }();
    return tree;
}

const std::string& filePath()
{
    static const std::string path = "/tmp/volmesh_block_bench_" + std::to_string(getpid()) + ".vt";
    return path;
}

void writeTree()
{
    BIOfs out(filePath().c_str(), true);
    meshTree().write(out);
}

void BM_WriteMeshTree(benchmark::State& state)
{
    const varRef& tree = meshTree();
    for (auto _ : state) {
        // A fresh file each time: truncating the last run's dirty pages would
        // measure the file system's writeback, not the stream. The time includes
        // the sync before the new file is put in place.
        state.PauseTiming();
        std::remove(filePath().c_str());
        state.ResumeTiming();
        writeTree();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.calcStoreSize()));
    state.counters["MB"] = static_cast<double>(tree.calcStoreSize()) / 1e6;
}

void BM_ReadMeshTree(benchmark::State& state)
{
    writeTree();
    {
        varRef warm;  // one read to bring the file into the page cache
        BIOfs in(filePath().c_str(), false);
        warm.read(in);
    }
    for (auto _ : state) {
        varRef back;
        BIOfs in(filePath().c_str(), false);
        back.read(in);
        benchmark::DoNotOptimize(back["meshes"][0]["verti"].rCa().data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * meshTree().calcStoreSize()));
    std::remove(filePath().c_str());
}

BENCHMARK(BM_WriteMeshTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMeshTree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
