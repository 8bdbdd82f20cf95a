/*
 * Extracts an isosurface from a stream of 16-bit slices by marching cubes. onHead reads the slice
 * size, threshold, start image and slice reduction, and allocates two vertex caches; it must come
 * before any data event. Each kept slice becomes an inside mask and, paired with the previous kept
 * slice, is marched in row bands on worker threads into per-band triangle lists. weldRing then
 * runs serially, merging equal corners through caches keyed by cell, z parity and edge kind. onEnd
 * transforms the vertices and emits the mesh, or throws a reduction factor when there are too many
 * vertices.
 */
#include "cpu_xcreate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <thread>

#include "band_workers.h"

#include "march_tables.h"
#include "step_factories.h"
#include "trace_named.h"

namespace {

// Column code of a sample position for one row pair of a slice pair:
// bit 0 lower (x, y), bit 1 lower (x, y+1), bit 2 upper (x, y), bit 3 upper (x, y+1).
// A cube's case follows from the codes of its left (low nibble) and right column.
std::array<uint8_t, 256> makeCaseFromColumns()
{
    // Each column's four bits are spread to the eight corners in the order the sample array v
    // uses. Corners 0..3 are lower (x,y), (x+1,y), (x+1,y+1) and (x,y+1), and corners 4..7 are the
    // same points upper. Example: code 0x10 sets only the right column's lower (x,y), which is
    // corner 1, giving case 2.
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

// Eight column codes of 15 each: all four samples of eight columns are inside.
constexpr uint64_t kAllInside = 0x0f0f0f0f0f0f0f0full;

// Rows of a slice pair are generated in this many bands; more bands than threads
// keep the threads busy when the surface crowds into a few rows.
constexpr int kRowBands = 64;

int workerThreads()
{
    // hardware_concurrency may report 0, so the count is clamped to the range 1..8.
    const unsigned cores = std::thread::hardware_concurrency();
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

// int(32768 + threshold) in single precision, truncated toward zero. Beyond the
// sample range every sample (or none) is below it, so the sum is clamped there
// rather than overflowing the conversion.
int isoThreshold(float fThesh)
{
    // Example: a threshold of 100 gives 32868. A threshold of -40000 sums to -7232 and returns -1,
    // so nothing is inside.
    const float sum = 32768.0f + fThesh;
    if (sum >= 65536.0f) return 65536;
    if (sum <= -1.0f) return -1;
    return static_cast<int>(sum);
}

// Rows [begin, end) of band b when `rows` rows are cut into `bands` bands.
int bandStart(int rows, int bands, int b) { return static_cast<int>(int64_t(rows) * b / bands); }

}  // namespace

int marchReductionFactor(int vertexCount, int vertexLimit)
{
    // The ratio plus 0.4 is truncated, so a fraction rounds up only from 0.6. Example: 8,000,000
    // vertices against a limit of 3,200,000 give 2.5, then 2.9, so the factor is 2.
    const float perLimit = 1.0f / static_cast<float>(vertexLimit);
    const float ratio = static_cast<float>(vertexCount) * perLimit;
    return static_cast<int>(static_cast<double>(ratio) + 0.4);
}

CpuXCreate::CpuXCreate(int threads)
    : triRing(kRowBands),
      ringSlots(kRowBands),
      columnCodes(kRowBands),
      workers(std::make_unique<BandWorkers>(threads > 0 ? threads : workerThreads()))
{
    triRing[0].reserve(kRingSize);
}

CpuXCreate::~CpuXCreate()
{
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
    // zReduction is taken only when the event has it as an int; otherwise it stays 1.
    if (event.find("zReduction", reduction) && reduction.type() == tInt) zReduction = reduction.rInt();
    // A reduction below 1 would never keep a slice (or divide by zero).
    if (zReduction < 1) zReduction = 1;
    startImage = event["startImage"].rInt();
    fThesh = static_cast<float>(event["thresh"].rInt());
    traceNamed(fThesh, "fThesh");

    const int64_t cells = (dataX > 0 && dataY > 0) ? int64_t(dataX) * dataY : 0;
    // Weld keys hold the cell in 29 bits, and a pair's up to 5 triangles per cube stay countable in an int.
    if (cells >= (int64_t(1) << 28)) throw "CpuXCreate: slice too large";
    for (EdgeCacheCell*& cache : edgeCache) {
        // The pointer is cleared before the new allocation, so if that allocation throws, the
        // destructor does not delete the old array twice.
        delete[] cache;
        cache = nullptr;
        cache = new EdgeCacheCell[static_cast<size_t>(cells)];
        // A cleared slot must never match: not even a point at z = 0, which a
        // series starting below 0 produces.
        const float never = std::numeric_limits<float>::quiet_NaN();
        // NaN compares unequal to every value, itself included.
        for (int64_t i = 0; i < cells; ++i)
            for (CachedVertex& s : cache[i].slot) s.x = s.y = s.z = never;
    }
    vertexCount = 0;
    sliceCount = 0;
    vertices.clear();
    triangles.clear();
    prevSlice = nullptr;
}

// mask[i] = 1 when sample i is at or below the threshold (its corner bit is set).
void CpuXCreate::classify(const uint16_t* samples, std::vector<uint8_t>& mask, int threshold) const
{
    const size_t n = (dataX > 0 && dataY > 0) ? size_t(dataX) * size_t(dataY) : 0;
    mask.resize(n);
    // Below 0 no sample can be inside, and at 65535 or above every 16-bit sample is, so the
    // per-sample loop is skipped in both cases.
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
    // Only every zReduction-th event is marched. With 3, events 0, 3, 6 and so on are kept; the
    // rest are only counted.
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

    const int threshold = isoThreshold(fThesh);
    if (sliceCount == 0) {
        // The first kept slice only seeds the mask, because cubes need two slices. prevSlice
        // points into this event's array and is read at the next kept slice, so that array must
        // still be alive then.
        prevSlice = &slice;
        classify(slice.ptr<uint16_t>(), prevMask, threshold);
        sliceCount = 1;
        eventCount += 1;
        return;
    }
    classify(slice.ptr<uint16_t>(), nextMask, threshold);
    marchPair(prevSlice->ptr<uint16_t>(), slice.ptr<uint16_t>());
    prevSlice = &slice;
    // This pair's upper mask becomes the lower mask of the next pair.
    prevMask.swap(nextMask);
    sliceCount += 1;
    eventCount += 1;
}

void CpuXCreate::marchPair(const uint16_t* lower, const uint16_t* upper)
{
    const int threshold = isoThreshold(fThesh);
    // The pair's lower slice sits at z = sliceCount + startImage, so the first pair starts at
    // startImage + 1; onEnd subtracts that 1 back.
    const float z = static_cast<float>(sliceCount + startImage);
    for (std::vector<RingTriangle>& band : triRing) band.clear();
    for (std::vector<RingSlots>& band : ringSlots) band.clear();
    // With fewer than two samples in x or y there are no cubes; the bands stay empty and welding
    // adds nothing.
    if (dataX >= 2 && dataY >= 2) {
        const int rows = dataY - 1;
        const int bands = std::min(kRowBands, rows);
        // Each band writes only its own vectors and only reads the masks and samples, so the bands
        // can run in parallel. Bands past `bands` stay as cleared.
        workers->run(bands, [&](int b) {
            generateRows(lower, upper, threshold, z, bandStart(rows, bands, b), bandStart(rows, bands, b + 1),
                         triRing[size_t(b)], ringSlots[size_t(b)], columnCodes[size_t(b)]);
        });
    }
    ringIndex = 0;
    for (const std::vector<RingTriangle>& band : triRing) ringIndex += static_cast<int>(band.size());
    // Welding is serial because it appends to the shared vertex list and writes the caches.
    weldRing();
}

void CpuXCreate::generateRows(const uint16_t* lower, const uint16_t* upper, int threshold, float z, int rowBegin,
                              int rowEnd, std::vector<RingTriangle>& out, std::vector<RingSlots>& outSlots,
                              std::vector<uint8_t>& columnCodes) const
{
    const int w = dataX;
    const float z1 = z + 1.0f;
    columnCodes.resize(static_cast<size_t>(w) + 16);
    uint8_t* col = columnCodes.data();

    for (int y = rowBegin; y < rowEnd; ++y) {
        const size_t row0 = size_t(y) * size_t(w);
        const size_t row1 = row0 + size_t(w);
        combineRows(prevMask.data() + row0, prevMask.data() + row1, nextMask.data() + row0, nextMask.data() + row1,
                    col, w);

        const float yf = static_cast<float>(y);
        int x = 0;
        // A cube spans x and x+1, so the last cube starts at w - 2.
        while (x < w - 1) {
            if (x + 8 < w) {
                uint64_t word;
                std::memcpy(&word, col + x, 8);
                // Eight codes that are all 0 or all 15, with the ninth code equal to them, mean
                // cubes x..x+7 are wholly outside or wholly inside and make no triangles. The
                // ninth code matters because cube x+7 also uses column x+8.
                if ((word == 0 || word == kAllInside) && col[x + 8] == col[x]) {
                    x += 8;
                    continue;
                }
            }
            // The left column goes in the low nibble and the right column in the high nibble.
            const int cubeCase = caseFromColumns[col[x] | (col[x + 1] << 4)];
            const int edgeMask = marchEdgeTable[cubeCase];
            if (edgeMask == 0) {
                ++x;
                continue;
            }
            const int v[8] = {lower[row0 + x], lower[row0 + x + 1], lower[row1 + x + 1], lower[row1 + x],
                              upper[row0 + x], upper[row0 + x + 1], upper[row1 + x + 1], upper[row1 + x]};
            // The fraction along the edge from corner `from` at which the threshold is met.
            // Samples 100 and 200 with threshold 150 give 0.5; equal samples give the midpoint
            // instead of dividing by zero.
            auto along = [&](int from, int to) {
                return v[from] == v[to] ? 0.5f
                                        : static_cast<float>(threshold - v[from]) / static_cast<float>(v[to] - v[from]);
            };
            const float xf = static_cast<float>(x);
            const float x1 = xf + 1.0f;
            const float y1 = yf + 1.0f;
            // Coordinates kept in separate arrays: the triangles below then copy them
            // as single floats, which the stores above forward without stalls.
            float px[12], py[12], pz[12];
            auto put = [&](int e, float x_, float y_, float z_) {
                px[e] = x_;
                py[e] = y_;
                pz[e] = z_;
            };
            if (edgeMask & 0x001) put(0, xf + along(0, 1), yf, z);
            if (edgeMask & 0x002) put(1, x1, yf + along(1, 2), z);
            // Edges 2 and 6 run from (x+1,y+1) to (x,y+1), and edges 3 and 7 run from (x,y+1) back
            // to (x,y), so their offsets are subtracted from the far side.
            if (edgeMask & 0x004) put(2, x1 - along(2, 3), y1, z);
            if (edgeMask & 0x008) put(3, xf, y1 - along(3, 0), z);
            if (edgeMask & 0x010) put(4, xf + along(4, 5), yf, z1);
            if (edgeMask & 0x020) put(5, x1, yf + along(5, 6), z1);
            if (edgeMask & 0x040) put(6, x1 - along(6, 7), y1, z1);
            if (edgeMask & 0x080) put(7, xf, y1 - along(7, 4), z1);
            if (edgeMask & 0x100) put(8, xf, yf, z + along(0, 4));
            if (edgeMask & 0x200) put(9, x1, yf, z + along(1, 5));
            if (edgeMask & 0x400) put(10, x1, y1, z + along(2, 6));
            if (edgeMask & 0x800) put(11, xf, y1, z + along(3, 7));

            uint32_t keys[12];
            for (int e = 0; e < 12; ++e)
                if (edgeMask & (1 << e)) keys[e] = slotKey({px[e], py[e], pz[e]});
            const int16_t* edges = marchTriangleTable[cubeCase];
            // There are up to five triangles, each given by three edge numbers; a negative entry
            // ends the list.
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

// The weld slot of a corner: the cell of its truncated position in the cache of
// its z parity; slot 0 for a z-edge point, 1 x-edge, 2 y-edge, 3 on a sample.
uint32_t CpuXCreate::slotKey(const RingPoint& p) const
{
    // Example: point (3.4, 5, 12) with dataX 100. z is whole and x is not, so the slot is 1 and
    // the cell is 503, giving key 503 << 3 | 0 << 2 | 1 = 4025. A pair's two slices have opposite
    // z parity, so the upper slice's points meet the same cache as the next pair's lower slice.
    const int xi = static_cast<int>(p.x);
    const int yi = static_cast<int>(p.y);
    const int zi = static_cast<int>(p.z);
    uint32_t slot;
    if (p.z != static_cast<float>(zi))
        slot = 0;
    else if (p.x != static_cast<float>(xi))
        slot = 1;
    else if (p.y != static_cast<float>(yi))
        slot = 2;
    else
        slot = 3;
    const uint32_t cell = uint32_t(yi) * uint32_t(dataX) + uint32_t(xi);
    return (cell << 3) | (uint32_t(zi & 1) << 2) | slot;
}

int CpuXCreate::weld(const RingPoint& p, uint32_t key)
{
    // Bit 2 of the key picks the cache, bits 3 and up pick the cell, and bits 0..1 pick the slot.
    CachedVertex& slot = edgeCache[(key >> 2) & 1][key >> 3].slot[key & 3];
    // Within one cell and slot, only z and the fractional coordinate are compared. A miss
    // overwrites the slot with the new vertex.
    bool match = slot.z == p.z;
    if ((key & 3) == 1)
        match = match && slot.x == p.x;
    else if ((key & 3) == 2)
        match = match && slot.y == p.y;
    if (match) return slot.index;
    slot = {p.x, p.y, p.z, vertexCount};
    vertices.push_back({p.x, p.y, p.z});
    return vertexCount++;
}

// The triangles of a pair are welded in the reverse order of their generation.
void CpuXCreate::weldRing()
{
    // Prefetches the cache cells of the triangle six places ahead in walking order (i - 6) while
    // the current one is welded.
    constexpr int kAhead = 6;
    for (int b = kRowBands - 1; b >= 0; --b) {
        const RingTriangle* tri = triRing[size_t(b)].data();
        const RingSlots* keys = ringSlots[size_t(b)].data();
        for (int i = static_cast<int>(triRing[size_t(b)].size()) - 1; i >= 0; --i) {
            if (i >= kAhead)
                for (const uint32_t key : keys[i - kAhead].key) __builtin_prefetch(&edgeCache[(key >> 2) & 1][key >> 3]);
            const int i0 = weld(tri[i].corner[0], keys[i].key[0]);
            const int i1 = weld(tri[i].corner[1], keys[i].key[1]);
            const int i2 = weld(tri[i].corner[2], keys[i].key[2]);
            // A triangle whose corners weld to fewer than three distinct vertices is dropped, as
            // when two cut points land on one sample.
            if (i0 != i1 && i1 != i2 && i0 != i2) triangles.push_back({i0, i1, i2});
        }
    }
    ringIndex = 0;
}

void CpuXCreate::onEnd(varRef& event)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    varRef ftm;
    if (event.find("ftm", ftm)) {
        const cArray& a = ftm.rCa();
        if (a.elemType != tFloat || int64_t(a.width) * a.height * a.depth < 16 || !a.data)
            throw "CpuXCreate: ftm must hold 16 floats";
        // The matrix is copied out first because the clear below drops the event's contents.
        std::memcpy(m, a.data, sizeof m);
    }
    event.rNs().clear();

    const int n = vertexCount;
    if (n > vertexLimit) {
        traceNamed(n, "size");
        traceNamed(n / vertexLimit, "size / 3200000");
        // With too many vertices, no mesh is emitted and the reduction factor is thrown as an int.
        throw marchReductionFactor(n, vertexLimit);
    }
    // With no vertices, the event is left empty, without a mesh.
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
    const float start = static_cast<float>(startImage);
    const float reduction = static_cast<float>(zReduction);
    vertices.drain([&](const MarchVertex& p) {
        // Undoes the z offset and the slice reduction. With startImage 10 and zReduction 2, the
        // first pair's z values 11 and 12 map to 10 and 12, the images of events 0 and 2.
        const float zs = ((p.z - 1.0f) - start) * reduction + start;
        // The matrix is read column-major, with m[12..14] as the translation.
        out[0] = m[0] * p.x + m[4] * p.y + m[8] * zs + m[12];
        out[1] = m[1] * p.x + m[5] * p.y + m[9] * zs + m[13];
        out[2] = m[2] * p.x + m[6] * p.y + m[10] * zs + m[14];
        out += 3;
    });
    traceNamed("full index", "\"full index\"");

    const int triangleCount = static_cast<int>(triangles.size());
    mesh.add("verti", cArray());
    cArray& verti = mesh["verti"].rCa();
    verti.create(tInt, 3, triangleCount, 1);
    if (triangleCount > 0 && !verti.data) throw "CpuXCreate: out of memory";
    int* idx = verti.ptr<int>();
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
    // An exported C-linkage factory for the step; its input and output types are both "CPU::ANY".
    CpuXCreate* step = new CpuXCreate;
    step->typeIn = "CPU::ANY";
    step->typeOut = "CPU::ANY";
    return step;
}

const char* getTypeIncxcreate() { return "CPU::ANY"; }
const char* getTypeOutcxcreate() { return "CPU::ANY"; }
}
