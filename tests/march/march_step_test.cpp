// The step as a chain member: factory, vertex limit and failures.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cpu_xcreate.h"
#include "march_fixtures.h"
#include "meshtools_fixtures.h"
#include "step_factories.h"

namespace {

// The factory builds a CpuXCreate whose input and output tags are both "CPU::ANY", and the two
// free tag functions report the same strings.
TEST(MarchFactory, CreatesTheStepWithItsTags)
{
    std::unique_ptr<cChain> step(create_cxcreate());
    EXPECT_STREQ(step->className(), "CpuXCreate");
    EXPECT_EQ(step->typeIn, "CPU::ANY");
    EXPECT_EQ(step->typeOut, "CPU::ANY");
    EXPECT_STREQ(getTypeIncxcreate(), "CPU::ANY");
    EXPECT_STREQ(getTypeOutcxcreate(), "CPU::ANY");
}

// One vertex count and the reduction factor marchReductionFactor must return for it.
struct FactorCase {
    int vertices;
    int factor;
};

class MarchFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(MarchFactor, FollowsTheVertexCount)
{
    EXPECT_EQ(marchReductionFactor(GetParam().vertices), GetParam().factor);
}

// The cases place the step from 1 to 2 just above 5120000 (1.6 × 3200000) and give 3 just above
// 8320000 (2.6 × 3200000); 6400000, exactly twice 3200000, still gives 2.
INSTANTIATE_TEST_SUITE_P(Counts, MarchFactor,
                         ::testing::Values(FactorCase{3200001, 1}, FactorCase{4000000, 1}, FactorCase{5120000, 1},
                                           FactorCase{5120001, 2}, FactorCase{6400000, 2}, FactorCase{8320001, 3}));

// A sphere of radius 4 (16 is r squared) scaled by 30, positive inside, so threshold 0 yields one
// closed surface around its off-lattice centre.
TestVolume ball()
{
    return makeVolume(14, 14, 6, [](int x, int y, int z) {
        return 30.0 * (16.0 - ((x - 6.5) * (x - 6.5) + (y - 6.3) * (y - 6.3) + (z - 2.6) * (z - 2.6)));
    });
}

// Marches v once with a factory-made step and returns the row count of "vert", which is the vertex
// count the limit tests measure against.
int vertexCountOf(const TestVolume& v)
{
    std::unique_ptr<cChain> step(create_cxcreate());
    const varRef tree = marchQuietly(*step, v, 0);
    return tree["meshes"][0]["vert"].rCa().height;
}

// A limit equal to the vertex count is still accepted: the check rejects only counts above the
// limit.
TEST(MarchLimit, AtTheLimitTheMeshIsWritten)
{
    const TestVolume v = ball();
    CpuXCreate step;
    step.vertexLimit = vertexCountOf(v);
    const varRef tree = marchQuietly(step, v, 0);
    EXPECT_EQ(tree["meshes"][0]["vert"].rCa().height, step.vertexLimit);
}

// Each limit sits just under n, 5n/8 and 5n/13, so n / limit is just over 1, 1.6 and 2.6. With n =
// 1000 the limits are 999, 624 and 383, and 1000 / 624 ≈ 1.603 maps to factor 2.
TEST(MarchLimit, OneOverTheLimitThrowsTheFactorAndEmptiesTheEnd)
{
    const TestVolume v = ball();
    const int n = vertexCountOf(v);
    struct Case {
        int limit;
        int factor;
    };
    // n / limit just over 1, 1.6 (-> 2) and 2.6 (-> 3).
    for (const Case c : {Case{n - 1, 1}, Case{(n * 5) / 8 - 1, 2}, Case{(n * 5) / 13 - 1, 3}}) {
        CpuXCreate step;
        step.vertexLimit = c.limit;
        varRef head = makeMarchHead(v.width, v.height, 0, 0);
        // Stdout is captured here so the trace printed during the run can be searched after the
        // throw.
        testing::internal::CaptureStdout();
        step.process(head);
        std::vector<varRef> slices;
        for (int z = 0; z < v.depth; ++z) step.process(slices.emplace_back(makeSliceEvent(v, z)));
        varRef end = makeEndEvent();
        // The end carries an "ftm" array as a real run would; after the throw even that key and
        // "eventType" must be gone, leaving an empty namespace.
        end.add("ftm", cArray(tFloat, 16, 1, 1));
        int thrown = 0;
        try {
            step.process(end);
        } catch (int f) {
            thrown = f;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(thrown, c.factor) << c.limit;
        EXPECT_EQ(end.rNs().size(), 0u);
        char lines[96];
        // Both trace lines right-align their number in 15 columns, and the second prints the
        // integer quotient n / limit.
        std::snprintf(lines, sizeof lines, "%15d size\n%15d size / 3200000\n", n, n / c.limit);
        EXPECT_NE(out.find(lines), std::string::npos) << out;
    }
}

TEST(MarchStep, HeadWithoutARequiredKeyThrows)
{
    // Each required key is removed in turn from a fresh head, and each missing key must make
    // process throw a const char*.
    for (const char* key : {"dataX", "dataY", "startImage", "thresh"}) {
        varRef head = makeMarchHead(4, 4, 0, 0);
        head.remove(key);
        CpuXCreate step;
        testing::internal::CaptureStdout();
        EXPECT_THROW(step.process(head), const char*) << key;
        testing::internal::GetCapturedStdout();
    }
}

TEST(MarchStep, MissingReductionFallsBackToOne)
{
    varRef head = makeMarchHead(4, 4, 0, 0);
    head.remove("zReduction");
    // A float 2.5 in place of the integer leaves zReduction at 1, and the head prints only the
    // threshold trace line.
    head.add("zReduction", 2.5f);
    CpuXCreate step;
    testing::internal::CaptureStdout();
    step.process(head);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "              0 fThesh\n");
    EXPECT_EQ(step.zReduction, 1);
}

// Three slices are rejected: one without data, one 4 × 3 array where 4 × 4 is expected, and one
// with 16 one-byte elements where 32 bytes are needed.
TEST(MarchStep, BadSlicesThrowAndLeaveTheCountersAlone)
{
    CpuXCreate step;
    varRef head = makeMarchHead(4, 4, 0, 0);
    testing::internal::CaptureStdout();
    step.process(head);
    testing::internal::GetCapturedStdout();
    varRef noData;
    noData.create(tNameSpace);
    noData.add("eventType", static_cast<int>(STEP_DATA));
    EXPECT_THROW(step.process(noData), const char*);
    varRef small = noData;
    small.add("data", cArray(tUshort, 4, 3, 1));
    EXPECT_THROW(step.process(small), const char*);
    varRef bytes = noData;
    bytes.remove("data");
    bytes.add("data", cArray(tUchar, 4, 4, 1));  // enough elements, half the bytes
    EXPECT_THROW(step.process(bytes), const char*);
    // Both counters stay at zero, so each check runs before the slice is counted.
    EXPECT_EQ(step.eventCount, 0);
    EXPECT_EQ(step.sliceCount, 0);
}

// Slices are read as unsigned 16-bit samples whatever the 16-bit type says.
TEST(MarchStep, SignedSlicesAreReadAsTheirUnsignedBits)
{
    // The ramp x + y - z spreads the crossings over the whole volume, so reading the same bits as
    // signed values would change the vertices.
    const TestVolume v = makeVolume(6, 5, 3, [](int x, int y, int z) { return 40.0 * (x + y - z) - 150.0; });
    auto run = [&](int elemType) {
        CpuXCreate step;
        varRef head = makeMarchHead(v.width, v.height, 0, 0);
        testing::internal::CaptureStdout();
        step.process(head);
        std::vector<varRef> slices;
        for (int z = 0; z < v.depth; ++z) {
            varRef& e = slices.emplace_back(makeSliceEvent(v, z));
            e["data"].rCa().elemType = elemType;
            step.process(e);
        }
        varRef end = makeEndEvent();
        step.process(end);
        testing::internal::GetCapturedStdout();
        return arrayValues<float>(end["meshes"][0]["vert"]);
    };
    const std::vector<float> unsignedRun = run(tUshort);
    EXPECT_FALSE(unsignedRun.empty());
    EXPECT_EQ(run(tShort), unsignedRun);
}

// A full run prints exactly three lines: the threshold, the vertex count and the quoted index
// phase.
TEST(MarchStep, ARunTracesTheThresholdTheSizeAndTheIndexPhase)
{
    const TestVolume v = ball();
    const int n = vertexCountOf(v);
    std::unique_ptr<cChain> step(create_cxcreate());
    testing::internal::CaptureStdout();
    marchVolume(*step, v, 0);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%15s fThesh\n%15d size\n%15s \"full index\"\n", "0", n, "full index");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(MarchStep, EndWithoutAValueThrows)
{
    CpuXCreate step;
    varRef unset;
    // An end value that was never created is rejected with a const char* instead of being filled.
    EXPECT_THROW(step.onEnd(unset), const char*);
}

TEST(MarchStep, ASecondHeadStartsAFreshRun)
{
    const TestVolume v = ball();
    CpuXCreate step;
    testing::internal::CaptureStdout();
    // A second head on the same step resets its state, so the second run's vertices equal the
    // first run's byte for byte.
    const varRef first = marchVolume(step, v, 0);
    const varRef second = marchVolume(step, v, 0);
    testing::internal::GetCapturedStdout();
    const cArray& a = first["meshes"][0]["vert"].rCa();
    const cArray& b = second["meshes"][0]["vert"].rCa();
    ASSERT_EQ(a.height, b.height);
    EXPECT_EQ(std::memcmp(a.data, b.data, size_t(a.byteSize())), 0);
}

}  // namespace

namespace {

// Bands of rows generated on several threads weld to the same mesh as one thread.
TEST(MarchThreads, OutputDoesNotDependOnTheThreadCount)
{
    unsigned seed = 3;
    const TestVolume v = makeVolume(90, 130, 8, [&](int x, int y, int z) {
        // A linear congruential step adds noise of -64 to 63 (seed >> 25 is 0 to 127) to a smooth
        // dome, giving many crossings in every band.
        seed = seed * 1664525u + 1013904223u;
        return 300.0 - 0.06 * ((x - 45) * (x - 45) + (y - 60) * (y - 60) + 9 * (z - 4) * (z - 4)) +
               double(seed >> 25) - 64.0;
    });
    std::vector<std::vector<char>> results;
    // Eight threads run twice, so the comparison also catches results that vary from run to run at
    // one thread count.
    for (int threads : {1, 3, 8, 8}) {
        CpuXCreate step(MarchEngine::PairBands, threads);
        const varRef tree = marchQuietly(step, v, 0);
        std::vector<char> bytes;
        // Vertices and triangle indices are compared as raw bytes, so any change in order or in
        // the last bit of a coordinate fails.
        for (const char* key : {"vert", "verti"}) {
            const cArray& a = tree["meshes"][0][key].rCa();
            bytes.insert(bytes.end(), a.data, a.data + a.byteSize());
        }
        results.push_back(bytes);
    }
    for (size_t i = 1; i < results.size(); ++i) EXPECT_TRUE(results[i] == results[0]) << i;
}

}  // namespace

namespace {

// Thresholds far outside the sample range set every corner bit, or none.
TEST(MarchThreshold, ExtremeLevelsGiveNoSurface)
{
    // Samples run from -3000 to 2000 along x; each threshold lies beyond that range, so every cube
    // gets case 0 or 255 and the end stays empty.
    const TestVolume v = makeVolume(6, 6, 3, [](int x, int, int) { return x * 1000.0 - 3000.0; });
    for (int thresh : {INT_MIN, -40000, 40000, INT_MAX}) {
        CpuXCreate step;
        const varRef tree = marchQuietly(step, v, thresh);
        EXPECT_EQ(tree.rNs().size(), 0u) << thresh;
    }
}

}  // namespace
