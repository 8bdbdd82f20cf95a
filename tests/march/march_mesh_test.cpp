// Mesh making from a volume store: slice range, progress, retries and results.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gpu_test_window.h"
#include "image_storage.h"
#include "march_fixtures.h"
#include "mess_box.h"

namespace {

// A store holding the volume's slices directly, with the identity as voxel-to-world.
struct MarchStore {
    explicit MarchStore(const TestVolume& v)
    {
        store.header = makeMarchHead(v.width, v.height, 0, 0);
        store.header.remove("thresh");
        store.header.remove("zReduction");
        store.header.remove("startImage");
        store.endRecord = makeEndEvent();
        for (int z = 0; z < v.depth; ++z) store.images.push_back(makeSliceEvent(v, z));
        store.level = 0;
    }

    std::string march(int zReduction = 1)
    {
        testing::internal::CaptureStdout();
        store.marchMesh(zReduction);
        return testing::internal::GetCapturedStdout();
    }

    std::vector<float> zValues() const
    {
        std::vector<float> z;
        const cArray& vert = store.Result["meshes"][0]["vert"].rCa();
        for (int i = 0; i < vert.height; ++i) z.push_back(vert.ptr<float>()[3 * i + 2]);
        return z;
    }

    GpuContext* context = testGpuContext();  // before the store, which builds its programs
    ImageStorage store;
};

// Every slice holds a dark disc in bright surroundings.
TestVolume discs(int depth)
{
    return makeVolume(16, 16, depth, [](int x, int y, int) { return 50.0 * ((x - 7.5) * (x - 7.5) + (y - 7.3) * (y - 7.3) - 16); });
}

std::vector<float> progressSeen;
std::vector<std::string> textSeen;
void recordProgress(MessBox& box)
{
    progressSeen.push_back(box.progress);
    textSeen.push_back(box.text);
}

TEST(MarchMesh, SendsTheSlicesAroundTheCursorWithProgress)
{
    MarchStore m(discs(40));
    m.store.currentSlice = 10;
    m.store.halfRange = 3;
    progressSeen.clear();
    textSeen.clear();
    MessOpen(recordProgress);
    const std::string out = m.march();
    MessDestroy();
    EXPECT_EQ(m.store.header["startImage"].rInt(), 7);
    EXPECT_EQ(m.store.header["thresh"].rInt(), 0);
    EXPECT_EQ(m.store.header["zReduction"].rInt(), 1);
    const std::vector<float> z = m.zValues();
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), 7.0f);
    EXPECT_EQ(*std::max_element(z.begin(), z.end()), 12.0f);
    // The text first (it resets nothing), then one progress step, after slice 8.
    EXPECT_EQ(progressSeen, (std::vector<float>{0.0f, 1.0f / 6.0f}));
    EXPECT_EQ(textSeen, (std::vector<std::string>{"March Mesh", "March Mesh"}));
    EXPECT_NE(out.find("March time "), std::string::npos);
    EXPECT_NE(out.find("::name <"), std::string::npos);
}

TEST(MarchMesh, WideRangeTakesTheWholeSeries)
{
    MarchStore m(discs(5));
    m.store.currentSlice = 2;
    m.store.halfRange = 9;
    m.march();
    const std::vector<float> z = m.zValues();
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), 0.0f);
    EXPECT_EQ(*std::max_element(z.begin(), z.end()), 4.0f);
}

TEST(MarchMesh, OneSliceIsMarchedAgainstItselfOnlyWithoutReduction)
{
    MarchStore m(discs(9));
    m.store.currentSlice = 4;
    m.store.halfRange = 0;  // range [4, 4): empty
    m.march();
    EXPECT_EQ(m.store.Result.rNs().size(), 0u);

    MarchStore one(discs(9));
    one.store.currentSlice = 4;
    one.store.halfRange = 1;
    one.store.images.resize(5);  // range [3, 5) -> cut to the series end: 3 and 4
    one.store.currentSlice = 5;  // range [4, 5): a single image
    one.march();
    const std::vector<float> z = one.zValues();
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), 4.0f);
    EXPECT_EQ(*std::max_element(z.begin(), z.end()), 5.0f);
    // Walls only: no triangle lies within one slice.
    const varRef mesh = one.store.Result["meshes"][0];
    const int* t = mesh["verti"].rCa().ptr<int>();
    const float* v = mesh["vert"].rCa().ptr<float>();
    for (int i = 0; i < mesh["verti"].rCa().height; ++i)
        EXPECT_FALSE(v[3 * t[3 * i] + 2] == v[3 * t[3 * i + 1] + 2] && v[3 * t[3 * i] + 2] == v[3 * t[3 * i + 2] + 2]);

    one.march(2);
    EXPECT_EQ(one.store.Result.rNs().size(), 0u);
}

TEST(MarchMesh, ResultKeepsItsNamespaceAndTheMatrix)
{
    MarchStore m(discs(6));
    m.store.currentSlice = 3;
    m.store.halfRange = 3;
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 5, 6, 7, 1};
    std::copy(scale, scale + 16, m.store.voxelToWorld);
    const varRef alias = m.store.Result;
    m.march();
    ASSERT_TRUE(alias.exists("meshes"));
    const std::vector<float> z = m.zValues();
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), 7.0f);
    EXPECT_EQ(*std::max_element(z.begin(), z.end()), 7.0f + 3 * 5);
}

TEST(MarchMesh, NoCrossingLeavesTheResultEmpty)
{
    MarchStore m(makeVolume(8, 8, 4, [](int, int, int) { return 300.0; }));
    m.store.currentSlice = 2;
    m.store.halfRange = 4;
    m.march();
    EXPECT_EQ(m.store.Result.rNs().size(), 0u);
}

TEST(MarchMesh, StepErrorIsReportedAndTheCopiedEndStays)
{
    MarchStore m(discs(4));
    m.store.currentSlice = 2;
    m.store.halfRange = 2;
    m.store.images[1]["data"].rCa().create(tUshort, 4, 4, 1);  // too small for the head
    const std::string out = m.march();
    EXPECT_NE(out.find(" mess\n"), std::string::npos);
    EXPECT_TRUE(m.store.Result.exists("ftm"));
    EXPECT_TRUE(m.store.Result.exists("eventType"));
    EXPECT_FALSE(m.store.Result.exists("meshes"));
}

// Every lattice edge of a 3-D checkerboard crosses the threshold: about three
// vertices per sample, over the vertex limit. Every second slice of it is the
// same slice, so the retry with reduction 2 has no z crossings and fits.
TEST(MarchMesh, TooManyVerticesRetriesWithACoarserReduction)
{
    MarchStore m(makeVolume(128, 128, 70, [](int x, int y, int z) { return (x + y + z) % 2 ? 100.0 : -100.0; }));
    m.store.currentSlice = 35;
    m.store.halfRange = 35;
    const std::string out = m.march();
    EXPECT_NE(out.find("        3406336 size\n"), std::string::npos);
    EXPECT_NE(out.find("              1 factor\n"), std::string::npos);
    EXPECT_EQ(m.store.header["zReduction"].rInt(), 2);
    EXPECT_EQ(m.store.Result["meshes"][0]["vert"].rCa().height, 35 * 2 * 127 * 128);
    // The inner run and the outer one each report their time.
    size_t timers = 0;
    for (size_t p = out.find("March time "); p != std::string::npos; p = out.find("March time ", p + 1)) ++timers;
    EXPECT_EQ(timers, 2u);
}

}  // namespace
