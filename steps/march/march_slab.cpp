/*
 * Marches one slab. slabCopySlice first turns each slice into bit words, one bit per sample at or
 * below the threshold. marchSlab then walks the slab's pairs in order, and each pair row by row
 * and column by column from the last. For each cube with mixed corners, the bit words pick the
 * columns, the case order fixes the order of its edges, weld numbers the edge points in two
 * alternating rows of stamped slots, and the surviving triangles are appended. A row hands its
 * upper-slice slots to the next pair through the two handed sets, and the first pair of a linked
 * slab records its new first-slice vertices for the seam join.
 */
#include "march_slab.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "march_rules.h"
#include "march_tables.h"

namespace {

// Copies a row of samples and sets one bit per sample at or below the threshold.
void copyRow(const uint16_t* __restrict row, uint16_t* __restrict copy, int n, int threshold,
             uint64_t* __restrict bits)
{
    int x = 0;
#if defined(__SSE2__)
    // Unsigned samples compared as signed after flipping their top bit.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    // slabCopySlice only calls here with a threshold from 0 to 65534, so it fits a 16-bit lane.
    // Example: a threshold of 100 and a sample of 40000 become -32668 and 7232, so the sample
    // compares above.
    const __m128i limit = _mm_set1_epi16(static_cast<short>(threshold ^ 0x8000));
    for (; x + 64 <= n; x += 64) {
        uint64_t word = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * q));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * q + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + x + 16 * q), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + x + 16 * q + 8), b);
            // cmpgt marks the lanes above the threshold. Packing the all-ones and all-zero halves
            // into bytes leaves one byte per sample, so movemask gives 16 bits. Inverting them
            // marks the samples at or below, with sample x + 16q + i at bit 16q + i.
            const __m128i above = _mm_packs_epi16(_mm_cmpgt_epi16(_mm_xor_si128(a, flip), limit),
                                                  _mm_cmpgt_epi16(_mm_xor_si128(b, flip), limit));
            word |= uint64_t(~_mm_movemask_epi8(above) & 0xffff) << (16 * q);
        }
        bits[x >> 6] = word;
    }
#endif
    // This is the tail, and the whole row without SSE2. The last word covers only n - x samples
    // and its higher bits stay zero, so columns past the row read as above the threshold.
    for (; x < n; x += 64) {
        uint64_t word = 0;
        const int end = n - x < 64 ? n - x : 64;
        for (int i = 0; i < end; ++i) {
            copy[x + i] = row[x + i];
            word |= uint64_t(row[x + i] <= threshold) << i;
        }
        bits[x >> 6] = word;
    }
}

// The edges of a case in the order the weld first meets them: triangles from
// the last, corners in table order. Within one cube no two different points
// share a slot, so welding each edge once in this order numbers the vertices
// as welding every corner would.
struct CaseOrder {
    uint8_t edgeCount;
    uint8_t lastTriangle;  // index of the last triple in the triangle table row
    uint8_t edges[12];
};

// Example: a row holding the triangles (0, 8, 3) and (1, 2, 10) gives count 6, lastTriangle 3 and
// edges 1, 2, 10, 0, 8, 3. A row with no triangles gives no edges and lastTriangle 0.
std::array<CaseOrder, 256> makeCaseOrders()
{
    std::array<CaseOrder, 256> orders{};
    for (int c = 0; c < 256; ++c) {
        const int16_t* row = marchTriangleTable[c];
        int count = 0;
        while (count < 15 && row[count] >= 0) count += 3;
        CaseOrder& o = orders[size_t(c)];
        o.lastTriangle = static_cast<uint8_t>(count > 0 ? count - 3 : 0);
        int seen = 0;
        // seen is a bitmask over the 12 edges, so an edge shared by two triangles is listed once,
        // at the later triangle that first names it.
        for (int i = count - 3; i >= 0; i -= 3)
            for (int k = 0; k < 3; ++k) {
                const int e = row[i + k];
                if (seen & (1 << e)) continue;
                seen |= 1 << e;
                o.edges[o.edgeCount++] = static_cast<uint8_t>(e);
            }
    }
    return orders;
}

const std::array<CaseOrder, 256> caseOrders = makeCaseOrders();

class SlabMarcher {
public:
    SlabMarcher(const SlabJob& job, SlabScratch& scratch, SlabOutput& out)
        : job_(job), scratch_(scratch), out_(out)
    {
    }

    // The reserves scale the previous slab's output per pair, stored at the end of this method, by
    // 1.25 and add slack. The handed sets alternate by pair parity, so the slab's last slice ends
    // in handed[handTo_] and is copied out as lastSlice.
    void run()
    {
        const size_t pairs = size_t(job_.pairs);
        out_.vertices.reserve(scratch_.pairVertices * pairs * 5 / 4 + 1024);
        out_.triangles.reserve(scratch_.pairTriangles * pairs * 5 / 4 + 2048);
        for (int i = 0; i < job_.pairs; ++i) {
            // Pair i reads the set that pair i - 1 wrote. Pair 0 has none, so its lower-slice
            // slots start empty, and only pair 0 of a linked slab notes first-slice vertices.
            handFrom_ = i == 0 ? -1 : (i - 1) & 1;
            handTo_ = i & 1;
            noteFirst_ = i == 0 && job_.linked;
            lowerBits_ = job_.bits[i];
            upperBits_ = job_.bits[i + 1];
            marchPair(job_.slices[i], job_.slices[i + 1], static_cast<float>(job_.firstZ + i));
        }
        out_.lastSlice = scratch_.handed[size_t(handTo_)];
        scratch_.pairVertices = out_.vertices.size() / pairs;
        scratch_.pairTriangles = out_.triangles.size() / pairs;
    }

private:
    // Example: with dataX 10, row 2, column 3 and kind 1 give (23 << 2) | 1 = 93. Lower-slice
    // kinds go in as they are and upper ones minus 3, so both share the kinds 1 to 3.
    uint32_t seamKey(int row, int column, int kind) const
    {
        return ((uint32_t(row) * uint32_t(job_.dataX) + uint32_t(column)) << 2) | uint32_t(kind);
    }

    // Cell row r comes into reach: empty, but for the lower-slice slots the
    // previous pair handed on.
    void enterRow(int r)
    {
        SlabRow& row = scratch_.rows[r & 1];
        // A fresh stamp makes every slot of the buffer stale at once, including those that row r +
        // 2 left in it, without clearing them.
        row.stamp = scratch_.nextStamp++;
        row.upperWritten.clear();
        if (handFrom_ < 0) return;
        const std::vector<SlabSeamPoint>& from = scratch_.handed[size_t(handFrom_)];
        const uint32_t* range = &scratch_.handStart[size_t(handFrom_)][2 * size_t(r)];
        for (uint32_t i = range[0]; i < range[1]; ++i) {
            const SlabSeamPoint& p = from[i];
            const int kind = static_cast<int>(p.key & 3);
            // The keys were built with this row, so subtracting r * dataX leaves the column. The
            // seam kinds 1 to 3 are exactly the lower-slice slot kinds.
            const int column = static_cast<int>((p.key >> 2) - uint32_t(r) * uint32_t(job_.dataX));
            row.slots[size_t(kind) * size_t(job_.dataX) + size_t(column)] = {row.stamp, p.coord, p.vertex};
        }
    }

    // Cell row r is out of reach: its upper-slice slots go to the next pair.
    void leaveRow(int r)
    {
        SlabRow& row = scratch_.rows[r & 1];
        std::vector<SlabSeamPoint>& to = scratch_.handed[size_t(handTo_)];
        uint32_t* range = &scratch_.handStart[size_t(handTo_)][2 * size_t(r)];
        // Rows are left from the last one down, so the set holds them in descending row order, and
        // each row keeps its own range.
        range[0] = static_cast<uint32_t>(to.size());
        for (const uint32_t written : row.upperWritten) {
            // weld lists a slot only when it turns from stale to live, so each slot appears once.
            // Its current vertex is read here, so a slot rewritten later hands on its final
            // vertex.
            const int kind = static_cast<int>(written & 7);
            const int column = static_cast<int>(written >> 3);
            const SlabRowSlot& slot = row.slots[size_t(kind) * size_t(job_.dataX) + size_t(column)];
            SlabSeamPoint& p = to.emplace_back();
            p.key = seamKey(r, column, kind - 3);
            p.coord = slot.coord;
            p.vertex = slot.vertex;
        }
        range[1] = static_cast<uint32_t>(to.size());
    }

    // The same slot and match test as the sequential weld, on the live rows.
    // The point of edge e varies along the edge's axis only, so that coordinate
    // alone tells whether it lies inside the edge or on a sample.
    int weld(int e, float x, float y, float z)
    {
        const int xi = static_cast<int>(x);
        const int yi = static_cast<int>(y);
        int kind;
        float coord;
        // A z-edge point has whole x and y, so z alone separates a point inside the edge (kind 0,
        // keyed by z) from a sample on the lower slice (3) or the upper one (6).
        if (e >= 8) {
            const bool inside = z != static_cast<float>(static_cast<int>(z));
            kind = inside ? 0 : (z == z_ ? 3 : 6);
            coord = inside ? z : 0.0f;
        } else {
            // Edges 4 to 7 lie on the upper slice, which shifts their kinds by 3, and odd edges
            // run along y. A point lands on a sample when a corner equals the threshold: edge 0
            // with v[0] == threshold != v[1] gives x = xf, kind 3.
            const int level = e >= 4 ? 3 : 0;
            const bool alongY = e & 1;
            const float along = alongY ? y : x;
            const bool inside = along != static_cast<float>(alongY ? yi : xi);
            kind = (inside ? (alongY ? 2 : 1) : 3) + level;
            coord = inside ? along : 0.0f;
        }
        // An edge point truncates to the slot of the edge's lower end. The rows y and y + 1 that a
        // cube reaches sit in different buffers.
        SlabRow& row = scratch_.rows[yi & 1];
        SlabRowSlot& slot = row.slots[size_t(kind) * size_t(job_.dataX) + size_t(xi)];
        // Sample slots keep coord 0, so they always match once live. Edge slots must also hold the
        // same coordinate along the edge.
        if (slot.stamp == row.stamp && slot.coord == coord) return slot.vertex;
        const int v = vertexCount_++;
        // This is the slot's first write in the row's life. An upper slot is listed for leaveRow,
        // and on a linked slab's first pair a lower edge or sample point is noted for the seam
        // join. Kind 0 lies strictly between the slices and never reaches a seam.
        if (slot.stamp != row.stamp) {
            if (kind >= 4) {
                row.upperWritten.push_back(uint32_t(xi) << 3 | uint32_t(kind));
            } else if (kind >= 1 && noteFirst_) {
                SlabSeamPoint& p = out_.firstSlice.emplace_back();
                p.key = seamKey(yi, xi, kind);
                p.coord = coord;
                p.vertex = v;
            }
        }
        slot.stamp = row.stamp;
        slot.coord = coord;
        slot.vertex = v;
        MarchVertex& p = out_.vertices.emplace_back();
        p.x = x;
        p.y = y;
        p.z = z;
        return v;
    }

    void marchCube(const uint16_t* lower, const uint16_t* upper, int x, int y)
    {
        const size_t r0 = size_t(y) * size_t(job_.dataX) + size_t(x);
        const size_t r1 = r0 + size_t(job_.dataX);
        const int v[8] = {lower[r0], lower[r0 + 1], lower[r1 + 1], lower[r1],
                          upper[r0], upper[r0 + 1], upper[r1 + 1], upper[r1]};
        int cubeCase = 0;
        // Bit k is set when corner k is at or below the threshold, the same test as the bit words.
        for (int k = 0; k < 8; ++k) cubeCase |= int(job_.threshold >= v[k]) << k;
        float px[12], py[12], pz[12];
        marchEdgePoints(v, job_.threshold, marchEdgeTable[cubeCase], static_cast<float>(x), static_cast<float>(y), z_,
                        px, py, pz);
        const CaseOrder& order = caseOrders[size_t(cubeCase)];
        int index[12];
        for (int i = 0; i < order.edgeCount; ++i) {
            const int e = order.edges[i];
            index[e] = weld(e, px[e], py[e], pz[e]);
        }
        const int16_t* row = marchTriangleTable[cubeCase];
        for (int i = order.lastTriangle; i >= 0; i -= 3) {
            const int i0 = index[row[i]], i1 = index[row[i + 1]], i2 = index[row[i + 2]];
            // When two edges weld to one vertex the triangle collapses and is skipped. For
            // example, edges 0, 3 and 8 all meet corner 0 when its sample equals the threshold.
            if (i0 != i1 && i1 != i2 && i0 != i2) {
                MarchTriangle& t = out_.triangles.emplace_back();
                t.a = i0;
                t.b = i1;
                t.c = i2;
            }
        }
    }

    // Columns of row y's cubes with mixed corners, from the last.
    int mixedColumns(int y)
    {
        // a and b are rows y and y + 1 of the lower slice, c and d the same rows of the upper one,
        // and cube x uses bits x and x + 1 of all four. The shifts move bit x + 1 down to x,
        // taking bit 0 of the next word for x = 63. mixed keeps the cubes with some corners at or
        // below the threshold but not all of them.
        const int lastCube = job_.dataX - 2;
        const int lastWord = lastCube >> 6;
        const size_t words = slabWordsPerRow(job_.dataX);
        const uint64_t* a = lowerBits_ + size_t(y) * words;
        const uint64_t* b = a + words;
        const uint64_t* c = upperBits_ + size_t(y) * words;
        const uint64_t* d = c + words;
        int count = 0;
        for (int k = lastWord; k >= 0; --k) {
            const uint64_t any = a[k] | b[k] | c[k] | d[k];
            const uint64_t anyNext = a[k + 1] | b[k + 1] | c[k + 1] | d[k + 1];
            const uint64_t all = a[k] & b[k] & c[k] & d[k];
            const uint64_t allNext = a[k + 1] & b[k + 1] & c[k + 1] & d[k + 1];
            uint64_t mixed = (any | (any >> 1) | (anyNext << 63)) & ~(all & ((all >> 1) | (allNext << 63)));
            // Cubes run up to dataX - 2. With dataX 10 this keeps bits 0 to 8. With dataX 65 it
            // keeps all of word 0, and cube 63 reads its right corners from the zero padding word.
            if (k == lastWord) mixed &= ~uint64_t(0) >> (63 - (lastCube & 63));
            while (mixed) {
                // Taking the highest bit first lists the columns in descending order.
                const int bit = 63 - __builtin_clzll(mixed);
                mixed &= ~(uint64_t(1) << bit);
                scratch_.columns[size_t(count++)] = 64 * k + bit;
            }
        }
        return count;
    }

    // The cubes of one pair, from the last row and column back.
    void marchPair(const uint16_t* lower, const uint16_t* upper, float z)
    {
        z_ = z;
        scratch_.handed[size_t(handTo_)].clear();
        // Between pairs no row is live: stamps about to run out start again.
        if (scratch_.nextStamp > UINT32_MAX - uint32_t(job_.dataY) - 1) {
            // A pair uses dataY stamps, one per enterRow, which is the room the test leaves.
            // Zeroed slots are stale against every stamp from 1 up.
            for (SlabRow& row : scratch_.rows)
                for (SlabRowSlot& slot : row.slots) slot.stamp = 0;
            scratch_.nextStamp = 1;
        }
        const int lastRow = job_.dataY - 1;
        // Row lastRow holds only the upper corners of row lastRow - 1's cubes. Each step enters
        // row y, marches its cubes, which reach rows y and y + 1, and then leaves y + 1, which no
        // later cube reaches.
        enterRow(lastRow);
        for (int y = lastRow - 1; y >= 0; --y) {
            enterRow(y);
            const int count = mixedColumns(y);
            for (int i = 0; i < count; ++i) marchCube(lower, upper, scratch_.columns[size_t(i)], y);
            leaveRow(y + 1);
        }
        leaveRow(0);
    }

    const SlabJob& job_;
    SlabScratch& scratch_;
    SlabOutput& out_;
    float z_ = 0;
    const uint64_t* lowerBits_ = nullptr;
    const uint64_t* upperBits_ = nullptr;
    int vertexCount_ = 0;
    int handFrom_ = -1;  // handed set of the previous pair, -1 on the slab's first
    int handTo_ = 0;
    bool noteFirst_ = false;
};

}  // namespace

SlabScratch::SlabScratch(int dataX, int dataY)
{
    // Each row buffer gets seven slot kinds per column, handStart gets two entries per row, and
    // columns has room for every cube of a row.
    for (SlabRow& row : rows) row.slots.resize(size_t(SlabRow::kKinds) * size_t(dataX));
    for (std::vector<uint32_t>& start : handStart) start.resize(2 * size_t(dataY));
    columns.resize(size_t(dataX));
}

void slabCopySlice(const uint16_t* samples, int dataX, int dataY, int threshold, uint16_t* copy, uint64_t* bits)
{
    const size_t words = slabWordsPerRow(dataX);
    std::memset(bits, 0, words * size_t(dataY) * sizeof(uint64_t));
    // Outside 0 to 65534 no sample needs a test. Below 0 none is at or below the threshold, so the
    // bits stay zero. From 65535 up all are, so each column's bit is set and the padding word
    // stays zero.
    if (threshold < 0 || threshold >= 65535) {
        std::memcpy(copy, samples, size_t(dataX) * size_t(dataY) * sizeof(uint16_t));
        if (threshold < 0) return;
        for (int y = 0; y < dataY; ++y)
            for (int x = 0; x < dataX; ++x) bits[size_t(y) * words + size_t(x >> 6)] |= uint64_t(1) << (x & 63);
        return;
    }
    for (int y = 0; y < dataY; ++y) {
        const size_t at = size_t(y) * size_t(dataX);
        copyRow(samples + at, copy + at, dataX, threshold, bits + size_t(y) * words);
    }
}

void marchSlab(const SlabJob& job, SlabScratch& scratch, SlabOutput& out)
{
    // With fewer than two columns or rows there is no cube, and with no pairs there is nothing to
    // march. In both cases out is left untouched.
    if (job.dataX < 2 || job.dataY < 2 || job.pairs < 1) return;
    SlabMarcher(job, scratch, out).run();
}
