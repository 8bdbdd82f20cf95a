// The slab engine on several threads against the single-thread step and the
// plain rules: the same arrays to the bit, whatever the thread count and
// wherever the seams between slabs fall.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cpu_xcreate.h"
#include "march_fixtures.h"
#include "march_reference.h"
#include "march_slab.h"
#include "meshtools_fixtures.h"

namespace {

// empty is true only for a result tree with no entries, so a run that made no mesh differs from
// one whose arrays happen to be empty.
struct Marched {
    bool empty = true;
    std::vector<float> verts;
    std::vector<int> tris;
};

// Bit for bit: floats compared as their bytes.
bool operator==(const Marched& a, const Marched& b)
{
    // Floats are compared by their bytes, so -0.0 against 0.0 or a last-bit rounding difference
    // fails. Indices are compared by value.
    return a.empty == b.empty && a.verts.size() == b.verts.size() && a.tris == b.tris &&
           (a.verts.empty() || std::memcmp(a.verts.data(), b.verts.data(), a.verts.size() * sizeof(float)) == 0);
}

// Lets gtest print a failing Marched as counts instead of raw bytes.
void PrintTo(const Marched& m, std::ostream* os)
{
    *os << (m.empty ? "empty" : "") << " verts " << m.verts.size() / 3 << " tris " << m.tris.size() / 3;
}

// Reads only the first mesh's vertex and index arrays; a tree with no entries maps to the default,
// empty value.
Marched endOf(const varRef& tree)
{
    if (tree.rNs().size() == 0) return {};
    return {false, arrayValues<float>(tree["meshes"][0]["vert"]), arrayValues<int>(tree["meshes"][0]["verti"])};
}

// The result is taken from the tree that marchQuietly returns, so every engine is read through the
// same path.
Marched marchWith(CpuXCreate& step, const TestVolume& v, int thresh, int start = 0, int reduction = 1)
{
    const varRef tree = marchQuietly(step, v, thresh, start, reduction);
    return endOf(tree);
}

// The PairBands engine on one thread is the baseline that each slab split must match.
Marched singleThread(const TestVolume& v, int thresh, int start = 0, int reduction = 1)
{
    CpuXCreate step(MarchEngine::PairBands, 1);
    return marchWith(step, v, thresh, start, reduction);
}

// Linear congruential step on unsigned overflow; the high 16 bits are returned, giving 0..65535.
unsigned nextRandom(unsigned& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
}

// A noisy blob: crossings everywhere on its shell, and last-bit differences.
TestVolume blob(int w, int h, int d)
{
    // A fixed seed, captured by reference, so each sample call advances it and every run builds
    // the same volume.
    unsigned seed = 7;
    return makeVolume(w, h, d, [&](int x, int y, int z) {
        const double cx = w / 2.0, cy = h / 2.0, cz = d / 2.0;
        // At the centre r is 600; it falls to 0 where the weighted squared distance is about 66.7,
        // and z counts double, so the shell is flattened along z. The noise adds -128..127.
        const double r = 600.0 - 9.0 * ((x - cx) * (x - cx) + (y - cy) * (y - cy) + 2 * (z - cz) * (z - cz));
        return r + double(nextRandom(seed) % 256) - 128.0;
    });
}

// Many samples equal to the threshold 0: points on samples, shared across slab seams.
TestVolume onSamples(int w, int h, int d)
{
    // Values are only -20, -10, 0, 10 and 20; for example (2,0,0) gives (2 % 5 - 2) * 10 = 0,
    // exactly the threshold.
    return makeVolume(w, h, d, [](int x, int y, int z) { return 10.0 * ((x + 2 * y + 3 * z) % 5 - 2); });
}

TestVolume noise(int w, int h, int d)
{
    unsigned seed = 11;
    // Uniform in -400..400, so threshold 0 crosses often and 30000 never does.
    return makeVolume(w, h, d, [&](int, int, int) { return double(nextRandom(seed) % 801) - 400.0; });
}

// thresh, start and reduction are passed unchanged to the baseline and to every slab run of the
// case.
struct VolumeCase {
    const char* name;
    std::function<TestVolume()> volume;
    int thresh;
    int start;
    int reduction;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

// Threads (the caller included) and slice pairs per slab: seams after every
// pair, at odd places, none at all; more threads than pairs.
struct Split {
    int threads;
    int slabPairs;
};
// {8, 100} asks for more pairs per slab than any case has, so it runs as a single slab.
const Split kSplits[] = {{2, 1}, {3, 2}, {8, 3}, {5, 4}, {16, 7}, {8, 100}, {1, 2}};

class MarchSlabs : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(MarchSlabs, EveryThreadCountAndSeamGivesTheSingleThreadArrays)
{
    const VolumeCase& c = GetParam();
    const TestVolume v = c.volume();
    // The baseline is computed once per volume, and every split below is compared with it.
    const Marched single = singleThread(v, c.thresh, c.start, c.reduction);
    for (const Split split : kSplits) {
        CpuXCreate step(MarchEngine::Slabs, split.threads, split.slabPairs);
        EXPECT_EQ(marchWith(step, v, c.thresh, c.start, c.reduction), single)
            << split.threads << " threads, " << split.slabPairs << " pairs a slab";
    }
    // The default: the machine's cores.
    CpuXCreate step;
    // The default-built engine must give the same arrays as the explicit splits.
    EXPECT_EQ(marchWith(step, v, c.thresh, c.start, c.reduction), single);
    // ReferenceMarch takes no start or reduction, so only cases with start 0 and reduction 1 can
    // be checked against it.
    if (c.start == 0 && c.reduction == 1) {
        const ReferenceMarch ref(v, c.thresh);
        // These vector comparisons are by float value, not by bytes as the Marched comparison is.
        EXPECT_EQ(single.verts, ref.verts);
        EXPECT_EQ(single.tris, ref.tris);
    }
}

// Widths 64, 65, 67 and 129 fall on and just past multiples of 64, the bit count of each uint64_t
// word in a row's threshold bits. Depths 0 to 3 cover no pair, one pair and two pairs. A threshold
// of 30000 lies above every noise sample.
INSTANTIATE_TEST_SUITE_P(
    Volumes, MarchSlabs,
    ::testing::Values(VolumeCase{"blob", [] { return blob(23, 17, 13); }, 150, 0, 1},
                      VolumeCase{"blob_low", [] { return blob(23, 17, 9); }, -200, 0, 1},
                      VolumeCase{"on_samples", [] { return onSamples(30, 21, 13); }, 0, 0, 1},
                      VolumeCase{"noise_past_a_word", [] { return noise(67, 19, 11); }, 0, 0, 1},
                      VolumeCase{"width_64", [] { return noise(64, 5, 6); }, 0, 0, 1},
                      VolumeCase{"width_65", [] { return noise(65, 5, 6); }, 0, 0, 1},
                      VolumeCase{"width_129", [] { return noise(129, 3, 5); }, 0, 0, 1},
                      VolumeCase{"two_columns", [] { return noise(2, 9, 7); }, 0, 0, 1},
                      VolumeCase{"one_pair", [] { return blob(23, 17, 2); }, 150, 0, 1},
                      VolumeCase{"two_pairs", [] { return onSamples(11, 9, 3); }, 0, 0, 1},
                      VolumeCase{"one_slice", [] { return blob(23, 17, 1); }, 150, 0, 1},
                      VolumeCase{"no_slice", [] { return blob(23, 17, 0); }, 150, 0, 1},
                      VolumeCase{"no_crossing", [] { return noise(20, 20, 9); }, 30000, 0, 1},
                      VolumeCase{"one_row", [] { return noise(20, 1, 9); }, 0, 0, 1},
                      VolumeCase{"below_zero_reduced", [] { return onSamples(17, 13, 14); }, 0, -5, 2},
                      VolumeCase{"reduced_by_three", [] { return blob(23, 17, 16); }, 150, 4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The step keeps nothing of a slice past the next one: the caller may then
// overwrite or free it, as the contract allows.
TEST(MarchSlabsStream, ASliceMayBeOverwrittenOnceTheNextIsIn)
{
    const TestVolume v = blob(40, 30, 14);
    CpuXCreate step(MarchEngine::Slabs, 4, 3);
    // Threshold 150, so the result must equal singleThread(v, 150) below.
    varRef head = makeMarchHead(v.width, v.height, 0, 150);
    testing::internal::CaptureStdout();
    step.process(head);
    std::vector<varRef> slices;
    for (int z = 0; z < v.depth; ++z) {
        slices.push_back(makeSliceEvent(v, z));
        step.process(slices.back());
        // Once slice z is in, slice z-1 is overwritten with a fill pattern; any later read of it
        // would change the arrays.
        if (z > 0) {
            cArray& before = slices[size_t(z) - 1]["data"].rCa();
            std::memset(before.data, 0xa5, size_t(before.byteSize()));
        }
    }
    varRef end = makeEndEvent();
    step.process(end);
    testing::internal::GetCapturedStdout();
    // The finished mesh is read from the end event that was passed in.
    EXPECT_EQ(endOf(end), singleThread(v, 150));
}

// A head in the middle of a run drops it; a refused slice leaves the run as it was.
TEST(MarchSlabsStream, ANewHeadOrARefusedSliceLeavesTheRunConsistent)
{
    const TestVolume v = blob(31, 22, 17);
    const Marched single = singleThread(v, 150);
    // One pair per slab across 8 threads gives the most seams.
    CpuXCreate step(MarchEngine::Slabs, 8, 1);
    varRef head = makeMarchHead(v.width, v.height, 0, 150);
    testing::internal::CaptureStdout();
    step.process(head);
    std::vector<varRef> slices;
    // Only 9 of the 17 slices are fed, leaving the run unfinished.
    for (int z = 0; z < 9; ++z) step.process(slices.emplace_back(makeSliceEvent(v, z)));
    testing::internal::GetCapturedStdout();
    // marchWith runs a whole volume on the same step, so it must first drop the half-fed run and
    // give exactly the baseline.
    EXPECT_EQ(marchWith(step, v, 150), single);

    testing::internal::CaptureStdout();
    // A second head in the middle of the stream restarts the run from slice 0.
    step.process(head);
    // A 4 by 3 slice is smaller than the head's 31 by 22, so process must refuse it with a
    // C-string throw.
    varRef small;
    small.create(tNameSpace);
    small.add("eventType", static_cast<int>(STEP_DATA));
    small.add("data", cArray(tUshort, 4, 3, 1));
    slices.clear();
    for (int z = 0; z < v.depth; ++z) {
        step.process(slices.emplace_back(makeSliceEvent(v, z)));
        // The refused slice arrives between slices 10 and 11; the run must then go on as if it had
        // never been sent.
        if (z == 10) {
            EXPECT_THROW(step.process(small), const char*);
        }
    }
    varRef end = makeEndEvent();
    step.process(end);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(endOf(end), single);
}

// One slab straight through the kernel; the row stamps of its thread's scratch
// start at `stamp`.
SlabOutput marchOneSlab(const TestVolume& v, int thresh, uint32_t stamp)
{
    const size_t cells = size_t(v.width) * v.height;
    // The threshold is moved by 32768 into the stored sample range: 150 becomes 32918.
    const int threshold = static_cast<int>(32768.0f + static_cast<float>(thresh));
    std::vector<std::vector<uint16_t>> copies(size_t(v.depth), std::vector<uint16_t>(cells));
    std::vector<std::vector<uint64_t>> bits(size_t(v.depth), std::vector<uint64_t>(slabWordsPerRow(v.width) * v.height));
    std::vector<const uint16_t*> slices;
    std::vector<const uint64_t*> sliceBits;
    for (int z = 0; z < v.depth; ++z) {
        // Each slice gets its own sample copy and its own rows of threshold bits, sized by
        // slabWordsPerRow per row.
        slabCopySlice(v.samples.data() + size_t(z) * cells, v.width, v.height, threshold, copies[size_t(z)].data(),
                      bits[size_t(z)].data());
        slices.push_back(copies[size_t(z)].data());
        sliceBits.push_back(bits[size_t(z)].data());
    }
    SlabScratch scratch(v.width, v.height);
    // Overrides the scratch's first row stamp, so the same slab can be run with stamps near the
    // top of the range.
    scratch.nextStamp = stamp;
    SlabOutput out;
    // Marches all depth-1 pairs of the volume as one slab on the calling thread.
    marchSlab({slices.data(), sliceBits.data(), v.depth - 1, v.width, v.height, threshold, 1, false}, scratch, out);
    return out;
}

// Row stamps that run out mid-slab start again between two pairs, never while a row is live.
TEST(MarchSlabKernel, RowStampsRunningOutChangeNothing)
{
    const TestVolume v = blob(23, 17, 9);
    const SlabOutput fresh = marchOneSlab(v, 150, 1);
    // Starting 41 stamps below the uint32_t maximum makes the stamps run out partway through the
    // slab's 8 pairs.
    const SlabOutput wrapped = marchOneSlab(v, 150, UINT32_MAX - 40);
    ASSERT_FALSE(fresh.triangles.empty());
    ASSERT_EQ(wrapped.vertices.size(), fresh.vertices.size());
    // Both vertex and triangle buffers must match byte for byte, so the restart of stamps may
    // change neither order nor values.
    EXPECT_EQ(std::memcmp(wrapped.vertices.data(), fresh.vertices.data(), fresh.vertices.size() * sizeof(MarchVertex)), 0);
    ASSERT_EQ(wrapped.triangles.size(), fresh.triangles.size());
    EXPECT_EQ(std::memcmp(wrapped.triangles.data(), fresh.triangles.data(),
                          fresh.triangles.size() * sizeof(MarchTriangle)),
              0);
}

}  // namespace
