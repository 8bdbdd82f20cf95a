// A CT-like head phantom for the benchmarks: air, scalp, a skull shell with
// spongy bone inside it, brain, and noise on every sample.
#pragma once

#include <sys/resource.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <vector>

#include "cpu_xcreate.h"
#include "step_chain.h"
#include "value_tree.h"

constexpr int kPhantomX = 512;
constexpr int kPhantomY = 512;
constexpr int kPhantomZ = 400;
// Bone level in modality units.
constexpr int kBoneLevel = 400;

// One STEP_DATA record per slice, samples = modality value + 32768.
inline std::vector<varRef> makeHeadPhantomSlices()
{
    std::vector<varRef> slices;
    uint32_t seed = 2463534242u;
    auto noise = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<double>(seed & 0xffff) / 65535.0 - 0.5;
    };
    const double cx = 256, cy = 250, cz = 200, ax = 190, ay = 225, az = 175;
    for (int z = 0; z < kPhantomZ; ++z) {
        varRef e;
        e.create(tNameSpace);
        e.add("eventType", static_cast<int>(STEP_DATA));
        e.add("data", cArray());
        cArray& a = e["data"].rCa();
        a.create(tUshort, kPhantomX, kPhantomY, 1);
        uint16_t* out = a.ptr<uint16_t>();
        for (int y = 0; y < kPhantomY; ++y)
            for (int x = 0; x < kPhantomX; ++x) {
                const double dx = (x - cx) / ax, dy = (y - cy) / ay, dz = (z - cz) / az;
                // Approximate distance in samples from the head's outer surface, inward positive.
                const double depth = (1.0 - std::sqrt(dx * dx + dy * dy + dz * dz)) * 195.0;
                double hu;
                if (depth < -1.0) {
                    hu = -1000;
                } else if (depth < 6.0) {
                    hu = depth < 0 ? -1000 + (depth + 1.0) * 1040 : 40;  // scalp
                } else if (depth < 20.0) {
                    // Skull: compact tables, spongy bone in between.
                    const double compact = std::min(depth - 6.0, 20.0 - depth);
                    const double wave = std::sin(x * 0.23) * std::sin(y * 0.21) * std::sin(z * 0.25);
                    hu = compact < 3.0 ? 1200 - (compact < 1.0 ? (1.0 - compact) * 1100 : 0) : 480 + 260 * wave;
                } else {
                    hu = 30;  // brain
                }
                const double s = 32768.0 + hu + 60.0 * noise();
                out[size_t(y) * kPhantomX + x] = static_cast<uint16_t>(s < 0 ? 0 : s > 65535 ? 65535 : s);
            }
        slices.push_back(e);
    }
    return slices;
}

// Marches the slices at the bone level through the step; returns the end record.
inline varRef marchPhantom(cChain& step, std::vector<varRef>& slices)
{
    varRef head;
    head.create(tNameSpace);
    head.add("eventType", static_cast<int>(STEP_HEAD));
    head.add("dataX", kPhantomX);
    head.add("dataY", kPhantomY);
    head.add("startImage", 0);
    head.add("thresh", kBoneLevel);
    head.add("zReduction", 1);
    step.process(head);
    for (varRef& s : slices) step.process(s);
    varRef end;
    end.create(tNameSpace);
    end.add("eventType", static_cast<int>(STEP_END));
    step.process(end);
    return end;
}

inline double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

inline double peakMemoryMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Starts a new high-water mark of the resident size.
inline void resetPeakResident()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The resident high-water mark since the last reset, in megabytes.
inline double peakResidentMegabytes()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

// Swallows the trace lines of the timed code.
class QuietStdout {
public:
    QuietStdout() : saved_(std::cout.rdbuf(sink_.rdbuf())) {}
    ~QuietStdout() { std::cout.rdbuf(saved_); }

private:
    std::ostringstream sink_;
    std::streambuf* saved_;
};

// The end record of marching the phantom once, kept for the program's life.
inline const varRef& marchedHeadPhantom()
{
    static const varRef tree = [] {
        std::vector<varRef> slices = makeHeadPhantomSlices();
        QuietStdout quiet;
        CpuXCreate step;
        return marchPhantom(step, slices);
    }();
    return tree;
}

// An independent deep copy of a namespace value.
inline varRef deepCopy(const varRef& tree)
{
    varRef copy;
    copy.create(tNameSpace);
    copy.copyFrom(tree);
    return copy;
}
