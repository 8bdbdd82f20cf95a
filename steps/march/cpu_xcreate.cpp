/*
 * Extracts a marching-cubes surface from a stream of 16-bit slices. `onHead` reads the slice size,
 * threshold, start image and slice reduction, then resets the output and either the slab pipeline
 * or two edge caches. `onData` keeps every `zReduction`-th slice, turns it into an inside mask,
 * and marches each kept pair. Outside the slab engine, rows of a pair are generated in parallel
 * bands into per-band triangle and key lists, then welded on one thread through the edge caches
 * into shared vertices. `onEnd` writes the vertices, transformed by a 4×4 map, and the triangle
 * indices into the event, or throws a reduction factor when there are too many vertices.
 */
#include "cpu_xcreate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <thread>

#include "band_workers.h"
#include "march_rules.h"
#include "march_tables.h"
#include "slab_pipeline.h"
#include "step_factories.h"
#include "trace_named.h"

namespace {

// Column code of a sample position for one row pair of a slice pair:
// bit 0 lower (x, y), bit 1 lower (x, y+1), bit 2 upper (x, y), bit 3 upper (x, y+1).
// A cube's case follows from the codes of its left (low nibble) and right column.
std::array<uint8_t, 256> makeCaseFromColumns()
{
    // The low nibble `a` is column x and the high nibble `b` is x+1. The corners follow the order
    // of `v` in `generateRows`, so `a` = 1 and `b` = 0 (only lower (x, y) inside) give case 1.
    std::array<uint8_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
        const int a = code & 15;
        const int b = code >> 4;
        const int corners[8] = {a & 1, b & 1, (b >> 1) & 1, (a >> 1) & 1,
                                (a >> 2) & 1, (b >> 2) & 1, (b >> 3) & 1, (a >> 3) & 1};
        int cubeCase = 0;
        for (int k = 0; k < 8; ++k) cubeCase |= corners[k] << k;
        table[code] = static_cast<uint8_t>(cubeCase);
    }
    return table;
}

const std::array<uint8_t, 256> caseFromColumns = makeCaseFromColumns();

// Eight column codes of 15, each with all four corners inside.
constexpr uint64_t kAllInside = 0x0f0f0f0f0f0f0f0full;

// Rows of a slice pair are generated in this many bands; more bands than threads
// keep the threads busy when the surface crowds into a few rows.
constexpr int kRowBands = 64;

int workerThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // `hardware_concurrency` may return 0, so the count is held between 1 and 8.
    return static_cast<int>(std::max(1u, std::min(cores, 8u)));
}

void classifyRange(const uint16_t* __restrict samples, uint8_t* __restrict out, size_t n, uint16_t threshold)
{
    for (size_t i = 0; i < n; ++i) out[i] = samples[i] <= threshold;
}

void combineRows(const uint8_t* __restrict l0, const uint8_t* __restrict l1, const uint8_t* __restrict u0,
                 const uint8_t* __restrict u1, uint8_t* __restrict col, int w)
{
    for (int x = 0; x < w; ++x) col[x] = static_cast<uint8_t>(l0[x] | (l1[x] << 1) | (u0[x] << 2) | (u1[x] << 3));
}

// Rows [begin, end) of band b when `rows` rows are cut into `bands` bands.
int bandStart(int rows, int bands, int b) { return static_cast<int>(int64_t(rows) * b / bands); }

}  // namespace

// Rounds the overshoot with +0.4: 2.7 times the limit gives 3, and 2.5 times gives 2.
int marchReductionFactor(int vertexCount, int vertexLimit)
{
    const float perLimit = 1.0f / static_cast<float>(vertexLimit);
    const float ratio = static_cast<float>(vertexCount) * perLimit;
    return static_cast<int>(static_cast<double>(ratio) + 0.4);
}

CpuXCreate::CpuXCreate(MarchEngine engine, int threads, int slabPairs)
{
    // A count of 0 or below chooses from the hardware.
    const int count = threads > 0 ? threads : workerThreads();
    if (engine == MarchEngine::Slabs) {
        // The slab engine needs none of the band buffers below.
        slabs = std::make_unique<SlabPipeline>(count, slabPairs > 0 ? slabPairs : kSlabPairs);
        return;
    }
    // One triangle list, key list and column buffer per band, so parallel bands never write to
    // shared vectors.
    triRing.resize(kRowBands);
    ringSlots.resize(kRowBands);
    columnCodes.resize(kRowBands);
    workers = std::make_unique<BandWorkers>(count);
    triRing[0].reserve(kRingSize);
}

CpuXCreate::~CpuXCreate()
{
    // Both caches are created in `onHead`; deleting null is allowed.
    delete[] edgeCache[0];
    delete[] edgeCache[1];
}

void CpuXCreate::onHead(varRef& event)
{
    dataX = event["dataX"].rInt();
    eventCount = 0;
    dataY = event["dataY"].rInt();
    zReduction = 1;
    varRef reduction;
    if (event.find("zReduction", reduction) && reduction.type() == tInt) zReduction = reduction.rInt();
    // A reduction below 1 would never keep a slice (or divide by zero).
    if (zReduction < 1) zReduction = 1;
    startImage = event["startImage"].rInt();
    fThesh = static_cast<float>(event["thresh"].rInt());
    traceNamed(fThesh, "fThesh");

    // A non-positive dimension gives 0 cells.
    const int64_t cells = (dataX > 0 && dataY > 0) ? int64_t(dataX) * dataY : 0;
    // Weld keys hold the cell in 29 bits, and a pair's up to 5 triangles per cube stay countable in an int.
    if (cells >= (int64_t(1) << 28)) throw "CpuXCreate: slice too large";
    vertexCount = 0;
    sliceCount = 0;
    vertices.clear();
    triangles.clear();
    prevSlice = nullptr;
    if (slabs) {
        // The slabs weld in caches of their own.
        slabs->start(dataX, dataY, marchIsoThreshold(fThesh), startImage + 1);
        return;
    }
    // Each head replaces both caches with one cell per sample position.
    for (EdgeCacheCell*& cache : edgeCache) {
        delete[] cache;
        cache = nullptr;
        cache = new EdgeCacheCell[static_cast<size_t>(cells)];
        // A cleared slot must never match: not even a point at z = 0, which a
        // series starting below 0 produces.
        const float never = std::numeric_limits<float>::quiet_NaN();
        for (int64_t i = 0; i < cells; ++i)
            for (CachedVertex& s : cache[i].slot) s.x = s.y = s.z = never;
    }
}

// mask[i] = 1 when sample i is at or below the threshold (its corner bit is set).
void CpuXCreate::classify(const uint16_t* samples, std::vector<uint8_t>& mask, int threshold) const
{
    const size_t n = (dataX > 0 && dataY > 0) ? size_t(dataX) * size_t(dataY) : 0;
    mask.resize(n);
    // Below 0 no sample is at or below the threshold; at 65535 or above every sample is. Both
    // cases avoid narrowing the threshold to 16 bits.
    if (threshold < 0) {
        std::memset(mask.data(), 0, n);
    } else if (threshold >= 65535) {
        std::memset(mask.data(), 1, n);
    } else {
        classifyRange(samples, mask.data(), n, static_cast<uint16_t>(threshold));
    }
}

void CpuXCreate::onData(varRef& event)
{
    // Skipped events only advance the count: with `zReduction` 3, events 0, 3, 6 and so on are
    // kept.
    if (eventCount % zReduction != 0) {
        eventCount += 1;
        return;
    }
    const cArray& slice = event["data"].rCa();
    const int64_t samples = int64_t(slice.width) * slice.height * slice.depth;
    const int64_t needed = (dataX > 0 && dataY > 0) ? int64_t(dataX) * dataY : 0;
    // Any 16-bit array is read as unsigned samples; a shorter one is refused.
    if (slice.elemSize() != 2 || samples < needed || (needed > 0 && !slice.data))
        throw "CpuXCreate: slice smaller than dataX x dataY";

    if (slabs) {
        slabs->addSlice(slice.ptr<uint16_t>());
        sliceCount += 1;
        eventCount += 1;
        return;
    }
    const int threshold = marchIsoThreshold(fThesh);
    // The first kept slice is only classified; it becomes the lower slice of the next pair.
    if (sliceCount == 0) {
        prevSlice = &slice;
        classify(slice.ptr<uint16_t>(), prevMask, threshold);
        sliceCount = 1;
        eventCount += 1;
        return;
    }
    // `generateRows` reads both `prevMask` and `nextMask`, so the upper mask must be filled before
    // the march.
    classify(slice.ptr<uint16_t>(), nextMask, threshold);
    marchPair(prevSlice->ptr<uint16_t>(), slice.ptr<uint16_t>());
    prevSlice = &slice;
    // The upper mask becomes the next pair's lower one, and the old buffer is reused.
    prevMask.swap(nextMask);
    sliceCount += 1;
    eventCount += 1;
}

void CpuXCreate::marchPair(const uint16_t* lower, const uint16_t* upper)
{
    const int threshold = marchIsoThreshold(fThesh);
    // The first pair has `sliceCount` 1, giving z = startImage + 1, the same start the slab engine
    // is given.
    const float z = static_cast<float>(sliceCount + startImage);
    for (std::vector<RingTriangle>& band : triRing) band.clear();
    for (std::vector<RingSlots>& band : ringSlots) band.clear();
    if (dataX >= 2 && dataY >= 2) {
        const int rows = dataY - 1;
        // With at most one band per row, no band is empty: 99 rows in 64 bands start bands 1 and 2
        // at rows 1 and 3.
        const int bands = std::min(kRowBands, rows);
        // Bands only read the masks and samples, and each writes only its own three vectors.
        workers->run(bands, [&](int b) {
            generateRows(lower, upper, threshold, z, bandStart(rows, bands, b), bandStart(rows, bands, b + 1),
                         triRing[size_t(b)], ringSlots[size_t(b)], columnCodes[size_t(b)]);
        });
    }
    ringIndex = 0;
    for (const std::vector<RingTriangle>& band : triRing) ringIndex += static_cast<int>(band.size());
    // Welding stays on one thread because it shares the caches, vertex list and counter.
    weldRing();
}

void CpuXCreate::generateRows(const uint16_t* lower, const uint16_t* upper, int threshold, float z, int rowBegin,
                              int rowEnd, std::vector<RingTriangle>& out, std::vector<RingSlots>& outSlots,
                              std::vector<uint8_t>& columnCodes) const
{
    const int w = dataX;
    columnCodes.resize(static_cast<size_t>(w) + 16);
    uint8_t* col = columnCodes.data();

    for (int y = rowBegin; y < rowEnd; ++y) {
        const size_t row0 = size_t(y) * size_t(w);
        const size_t row1 = row0 + size_t(w);
        combineRows(prevMask.data() + row0, prevMask.data() + row1, nextMask.data() + row0, nextMask.data() + row1,
                    col, w);

        const float yf = static_cast<float>(y);
        int x = 0;
        // Each cube spans columns x and x+1, so the last column starts none.
        while (x < w - 1) {
            // `x + 8 < w` keeps `col[x + 8]` inside the row.
            if (x + 8 < w) {
                uint64_t word;
                std::memcpy(&word, col + x, 8);
                // When columns x to x+8 are all outside or all inside, the eight cubes from x have
                // uniform corners and no cut edges.
                if ((word == 0 || word == kAllInside) && col[x + 8] == col[x]) {
                    x += 8;
                    continue;
                }
            }
            // Example: `col[x]` = 1 and `col[x + 1]` = 0 give case 1.
            const int cubeCase = caseFromColumns[col[x] | (col[x + 1] << 4)];
            const int edgeMask = marchEdgeTable[cubeCase];
            // A case with no cut edge yields no triangles.
            if (edgeMask == 0) {
                ++x;
                continue;
            }
            const int v[8] = {lower[row0 + x], lower[row0 + x + 1], lower[row1 + x + 1], lower[row1 + x],
                              upper[row0 + x], upper[row0 + x + 1], upper[row1 + x + 1], upper[row1 + x]};
            // Coordinates kept in separate arrays: the triangles below then copy them
            // as single floats, which the stores forward without stalls.
            float px[12], py[12], pz[12];
            marchEdgePoints(v, threshold, edgeMask, static_cast<float>(x), yf, z, px, py, pz);
            uint32_t keys[12];
            // Keys are computed only for the edges in `edgeMask`.
            for (int e = 0; e < 12; ++e)
                if (edgeMask & (1 << e)) keys[e] = marchSlotKey(px[e], py[e], pz[e], dataX);
            const int16_t* edges = marchTriangleTable[cubeCase];
            // At most five triangles, with the list ended by a negative entry.
            for (int i = 0; i < 15 && edges[i] >= 0; i += 3) {
                RingTriangle& t = out.emplace_back();
                RingSlots& k = outSlots.emplace_back();
                for (int c = 0; c < 3; ++c) {
                    const int e = edges[i + c];
                    t.corner[c].x = px[e];
                    t.corner[c].y = py[e];
                    t.corner[c].z = pz[e];
                    k.key[c] = keys[e];
                }
            }
            ++x;
        }
    }
}

int CpuXCreate::weld(const RingPoint& p, uint32_t key)
{
    // Bit 2 of the key picks the cache, bits 3 and up the cell, and the low 2 bits the slot.
    CachedVertex& slot = edgeCache[(key >> 2) & 1][key >> 3].slot[key & 3];
    bool match = slot.z == p.z;
    // Every slot compares z; slot 1 also compares x, and slot 2 also compares y.
    if ((key & 3) == 1)
        match = match && slot.x == p.x;
    else if ((key & 3) == 2)
        match = match && slot.y == p.y;
    if (match) return slot.index;
    // A miss overwrites the slot with the new vertex and its index.
    slot = {p.x, p.y, p.z, vertexCount};
    vertices.push_back({p.x, p.y, p.z});
    return vertexCount++;
}

// The triangles of a pair are welded in the reverse order of their generation.
void CpuXCreate::weldRing()
{
    constexpr int kAhead = 6;
    // Walks bands from last to first, and each band from its last triangle.
    for (int b = kRowBands - 1; b >= 0; --b) {
        const RingTriangle* tri = triRing[size_t(b)].data();
        const RingSlots* keys = ringSlots[size_t(b)].data();
        for (int i = static_cast<int>(triRing[size_t(b)].size()) - 1; i >= 0; --i) {
            // Prefetches the cache cells of the triangle six steps ahead in this backward walk.
            if (i >= kAhead)
                for (const uint32_t key : keys[i - kAhead].key) __builtin_prefetch(&edgeCache[(key >> 2) & 1][key >> 3]);
            const int i0 = weld(tri[i].corner[0], keys[i].key[0]);
            const int i1 = weld(tri[i].corner[1], keys[i].key[1]);
            const int i2 = weld(tri[i].corner[2], keys[i].key[2]);
            // Drops triangles in which welding merged two corners into one vertex.
            if (i0 != i1 && i1 != i2 && i0 != i2) triangles.push_back({i0, i1, i2});
        }
    }
    ringIndex = 0;
}

void CpuXCreate::onEnd(varRef& event)
{
    // The identity matrix, plus the start image and slice reduction.
    MarchWorldMap map{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                      static_cast<float>(startImage),
                      static_cast<float>(zReduction)};
    varRef ftm;
    if (event.find("ftm", ftm)) {
        const cArray& a = ftm.rCa();
        // A given `ftm` must hold at least 16 floats, which replace the matrix.
        if (a.elemType != tFloat || int64_t(a.width) * a.height * a.depth < 16 || !a.data)
            throw "CpuXCreate: ftm must hold 16 floats";
        std::memcpy(map.m, a.data, sizeof map.m);
    }
    // The event's values are cleared before the result is added.
    event.rNs().clear();

    if (slabs) vertexCount = slabs->finish();
    const int n = vertexCount;
    // Throws the factor as an int when there are too many vertices.
    if (n > vertexLimit) {
        traceNamed(n, "size");
        traceNamed(n / vertexLimit, "size / 3200000");
        throw marchReductionFactor(n, vertexLimit);
    }
    // An empty surface leaves the event cleared.
    if (n == 0) return;
    traceNamed(n, "size");

    event.add("name", "ROOT");
    event.add("meshes", cNameSpaceArray());
    varRef mesh;
    mesh.create(tNameSpace);
    event["meshes"].rNsa().push_back(mesh);
    mesh.add("vert", cArray());
    cArray& vert = mesh["vert"].rCa();
    vert.create(tFloat, 3, n, 1);
    if (!vert.data) throw "CpuXCreate: out of memory";
    float* out = vert.ptr<float>();
    if (slabs) {
        slabs->writeVertices(map, out);
    } else {
        vertices.drain([&](const MarchVertex& p) {
            // `map.apply` writes three floats for each vertex.
            map.apply(p, out);
            out += 3;
        });
    }
    traceNamed("full index", "\"full index\"");

    // Triangles come from the slab engine or from the welded list.
    const int triangleCount = slabs ? slabs->triangleCount() : static_cast<int>(triangles.size());
    mesh.add("verti", cArray());
    cArray& verti = mesh["verti"].rCa();
    verti.create(tInt, 3, triangleCount, 1);
    if (triangleCount > 0 && !verti.data) throw "CpuXCreate: out of memory";
    int* idx = verti.ptr<int>();
    if (slabs) {
        slabs->writeTriangles(idx);
        return;
    }
    triangles.drain([&](const MarchTriangle& t) {
        idx[0] = t.a;
        idx[1] = t.b;
        idx[2] = t.c;
        idx += 3;
    });
}

extern "C" {

cChain* create_cxcreate()
{
    // Both the input and output types are "CPU::ANY", matching the two type functions below.
    CpuXCreate* step = new CpuXCreate;
    step->typeIn = "CPU::ANY";
    step->typeOut = "CPU::ANY";
    return step;
}

const char* getTypeIncxcreate() { return "CPU::ANY"; }
const char* getTypeOutcxcreate() { return "CPU::ANY"; }
}
