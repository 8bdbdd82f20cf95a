// The marching-cubes step: turns a stream of 16-bit slices into one welded
// triangle mesh between consecutive kept slices.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chunked_queue.h"
#include "step_chain.h"

// Beyond this many vertices the end event throws a slice reduction factor.
constexpr int kMarchVertexLimit = 3200000;

// The factor thrown for n vertices over the limit: n / limit rounded up from .6 on,
// in single precision as the mesh maker expects.
int marchReductionFactor(int vertexCount, int vertexLimit = kMarchVertexLimit);

struct CachedVertex {
    float x;
    float y;
    float z;
    int index;
};

// Slots of one sample position: 0 z-edge, 1 x-edge, 2 y-edge, 3 on the sample.
struct EdgeCacheCell {
    CachedVertex slot[4];
};

struct RingPoint {
    float x, y, z;
};

struct RingTriangle {
    RingPoint corner[3];
};

// Where each corner of a ring triangle is welded: cell << 3 | parity << 2 | slot.
struct RingSlots {
    uint32_t key[3];
};

struct MarchVertex {
    float x, y, z;
};

struct MarchTriangle {
    int a, b, c;
};

class BandWorkers;
class SlabPipeline;

// How the step shares out its work; every engine gives the same mesh.
enum class MarchEngine {
    // Slabs of consecutive slice pairs marched and welded on all threads while
    // the slices arrive, joined at their seams.
    Slabs,
    // One slice pair at a time: its rows generated in bands, then welded in
    // sequence on the calling thread.
    PairBands,
};

class CpuXCreate : public CPUBase {
public:
    // Triangles a slice pair may hold before its buffers grow.
    static constexpr int kRingSize = 1048576;
    // Slice pairs of one slab.
    static constexpr int kSlabPairs = 4;

    // threads: the caller included; 0 takes the machine's cores (at most 8).
    // slabPairs: pairs per slab of the slab engine, 0 for kSlabPairs.
    explicit CpuXCreate(MarchEngine engine = MarchEngine::Slabs, int threads = 0, int slabPairs = 0);
    ~CpuXCreate() override;

    const char* className() const override { return "CpuXCreate"; }
    void onHead(varRef& event) override;
    void onData(varRef& event) override;
    void onEnd(varRef& event) override;

    int dataX = 0;
    int dataY = 0;
    const cArray* prevSlice = nullptr;
    float fThesh = 0.0f;
    int zReduction = 1;
    ChunkedQueue<MarchVertex> vertices;
    ChunkedQueue<MarchTriangle> triangles;
    int startImage = 0;
    int sliceCount = 0;
    int eventCount = 0;
    EdgeCacheCell* edgeCache[2] = {nullptr, nullptr};
    // Triangles of one slice pair before welding, one buffer per band of rows,
    // in generation order; they grow instead of wrapping.
    std::vector<std::vector<RingTriangle>> triRing;
    int ringIndex = 0;  // triangles of the current pair
    int vertexCount = 0;
    // Lowered by tests to reach the limit with small volumes.
    int vertexLimit = kMarchVertexLimit;

private:
    void marchPair(const uint16_t* lower, const uint16_t* upper);
    void generateRows(const uint16_t* lower, const uint16_t* upper, int threshold, float z, int rowBegin,
                      int rowEnd, std::vector<RingTriangle>& out, std::vector<RingSlots>& outSlots,
                      std::vector<uint8_t>& columnCodes) const;
    void weldRing();
    int weld(const RingPoint& p, uint32_t key);
    void classify(const uint16_t* samples, std::vector<uint8_t>& mask, int threshold) const;

    std::vector<uint8_t> prevMask;
    std::vector<uint8_t> nextMask;
    std::vector<std::vector<RingSlots>> ringSlots;  // per band, beside triRing
    std::vector<std::vector<uint8_t>> columnCodes;  // per band
    std::unique_ptr<BandWorkers> workers;
    std::unique_ptr<SlabPipeline> slabs;
};
