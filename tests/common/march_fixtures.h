// Volumes and event records for the marching-cubes tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "step_chain.h"
#include "value_tree.h"

struct TestVolume {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint16_t> samples;  // slice by slice, row by row

    // The index is (z * height + y) * width + x. For a 4 x 3 volume, (1, 2, 1) gives (1 * 3 + 2) *
    // 4 + 1 = 21.
    uint16_t& at(int x, int y, int z) { return samples[(size_t(z) * height + y) * width + x]; }
};

// Samples = 32768 + round(value(x, y, z)), clamped to 16 bits.
inline TestVolume makeVolume(int w, int h, int d, const std::function<double(int, int, int)>& value)
{
    TestVolume v;
    v.width = w;
    v.height = h;
    v.depth = d;
    // The samples are zero until the loops below fill every one of them.
    v.samples.resize(size_t(w) * h * d);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The offset of 32768 lets negative values sit below the middle of the 16-bit
                // range.
                double s = 32768.0 + value(x, y, z);
                s = s < 0 ? 0 : (s > 65535 ? 65535 : s);
                // Adding 0.5 before the cast rounds to nearest. A value of -0.4 gives 32767.6,
                // then 32768.1, and the sample is 32768.
                v.at(x, y, z) = static_cast<uint16_t>(s + 0.5);
            }
    return v;
}

inline varRef makeSliceEvent(const TestVolume& v, int z)
{
    varRef e;
    e.create(tNameSpace);
    e.add("eventType", static_cast<int>(STEP_DATA));
    e.add("data", cArray());
    cArray& a = e["data"].rCa();
    // The array is width x height x 1, matching one slice of the volume.
    a.create(tUshort, v.width, v.height, 1);
    // Slice z starts z * width * height samples into the volume.
    const uint16_t* src = v.samples.data() + size_t(z) * v.width * v.height;
    std::copy(src, src + size_t(v.width) * v.height, a.ptr<uint16_t>());
    return e;
}

inline varRef makeMarchHead(int dataX, int dataY, int startImage, int thresh, int zReduction = 1)
{
    varRef h;
    h.create(tNameSpace);
    h.add("eventType", static_cast<int>(STEP_HEAD));
    h.add("dataX", dataX);
    h.add("dataY", dataY);
    h.add("startImage", startImage);
    h.add("thresh", thresh);
    h.add("zReduction", zReduction);
    return h;
}

inline varRef makeEndEvent()
{
    varRef e;
    e.create(tNameSpace);
    e.add("eventType", static_cast<int>(STEP_END));
    return e;
}

// Plays head, every slice of the volume and an end event through the step.
// Returns the end record (the mesh tree).
inline varRef marchVolume(cChain& step, const TestVolume& v, int thresh, int startImage = 0, int zReduction = 1)
{
    varRef head = makeMarchHead(v.width, v.height, startImage, thresh, zReduction);
    step.process(head);
    // Every slice event is kept in this vector until marchVolume returns.
    std::vector<varRef> slices;
    for (int z = 0; z < v.depth; ++z) {
        slices.push_back(makeSliceEvent(v, z));
        step.process(slices.back());
    }
    varRef end = makeEndEvent();
    // The end event goes through process() like the others and is returned afterwards, so the
    // caller sees whatever the step put into it.
    step.process(end);
    return end;
}

// The same with the step's trace lines swallowed.
inline varRef marchQuietly(cChain& step, const TestVolume& v, int thresh, int startImage = 0, int zReduction = 1)
{
    // Every capture must be closed by GetCapturedStdout before the next one. The captured text is
    // dropped here.
    testing::internal::CaptureStdout();
    varRef tree = marchVolume(step, v, thresh, startImage, zReduction);
    testing::internal::GetCapturedStdout();
    return tree;
}
