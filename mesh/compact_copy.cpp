/*
 * Builds a record holding only the vertices a triangle list uses, together with the triangles
 * renumbered to them. compactCopy takes a serial path through CompactScratch, whose marks persist
 * between calls and are reset to -1 by clear after each copy. With more than one thread and at
 * least 2^18 corners it uses denseCopy instead, which works in bands through runBands. Both paths
 * number the used vertices in ascending index order, so they give the same record. An index
 * outside the vertices throws kIndexOutside.
 */
#include "compact_copy.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

#include "parallel_bands.h"

namespace {

const char* const kIndexOutside = "triangle index outside the vertex array";
constexpr long long kMinParallelCorners = 1 << 18;
constexpr long long kMinBand = 1 << 16;

// A record whose "vert" has `rows` rows and whose "verti" has the faces' rows,
// both left for the caller to fill.
varRef newCopy(int rows, int faceRows, float*& positions, int*& triangles)
{
    varRef rec;
    rec.create(tNameSpace);
    rec.add("vert", cArray());
    cArray& vert = rec["vert"].rCa();
    vert.create(tFloat, 3, rows, 1);
    rec.add("verti", cArray());
    cArray& verti = rec["verti"].rCa();
    verti.create(tInt, 3, faceRows, 1);
    positions = vert.ptr<float>();
    triangles = verti.ptr<int>();
    return rec;
}

// The copy of a record of many corners: the used vertices are marked on several
// threads, numbered by walking the marked span in bands, then copied.
varRef denseCopy(const TripleRows<float>& vertices, const TripleRows<int>& faces, int threads)
{
    const long long corners = 3LL * faces.count;
    // One zero-initialised flag per vertex; atomics let two bands set the same vertex at the same
    // time.
    std::unique_ptr<std::atomic<unsigned char>[]> used(new std::atomic<unsigned char>[size_t(vertices.count)]());
    const int cornerBands = bandsFor(corners, threads, kMinBand);
    // An empty band keeps INT_MAX and -1, which leave the minimum and maximum below unchanged.
    std::vector<int> bandLow(size_t(cornerBands), INT_MAX), bandHigh(size_t(cornerBands), -1);
    runBands(threads, cornerBands, [&](int b) {
        const BandRange r = bandRange(corners, cornerBands, b);
        int lo = INT_MAX, hi = -1;
        for (long long k = r.begin; k < r.end; ++k) {
            const int index = faces.data[k];
            if (index < 0 || index >= vertices.count) throw kIndexOutside;
            used[size_t(index)].store(1, std::memory_order_relaxed);
            lo = std::min(lo, index);
            hi = std::max(hi, index);
        }
        bandLow[size_t(b)] = lo;
        bandHigh[size_t(b)] = hi;
    });
    const int first = *std::min_element(bandLow.begin(), bandLow.end());
    // Only the span from the lowest to the highest used index is scanned later: indices 5 to 9
    // give a span of 5.
    const long long span = *std::max_element(bandHigh.begin(), bandHigh.end()) - first + 1LL;

    const int spanBands = bandsFor(span, threads, kMinBand);
    std::vector<int> before(size_t(spanBands) + 1, 0);
    runBands(threads, spanBands, [&](int b) {
        const BandRange r = bandRange(span, spanBands, b);
        int count = 0;
        for (long long v = r.begin; v < r.end; ++v) count += used[size_t(first + v)].load(std::memory_order_relaxed);
        before[size_t(b) + 1] = count;
    });
    // Turns the per-band counts into the number of used vertices before each band: counts 3, 2, 4
    // become 0, 3, 5, 9.
    for (int b = 0; b < spanBands; ++b) before[size_t(b) + 1] += before[size_t(b)];

    float* positions;
    int* triangles;
    // before.back() is the total of used vertices, which is the row count of the copy.
    varRef rec = newCopy(before.back(), faces.count, positions, triangles);
    // Indexed by offset from first; entries of unused vertices stay unset and are never read,
    // because every corner names a used vertex.
    std::unique_ptr<int[]> newIndex(new int[size_t(span)]);
    runBands(threads, spanBands, [&](int b) {
        const BandRange r = bandRange(span, spanBands, b);
        // Each band starts numbering at the count before it, so bands write disjoint rows without
        // coordination.
        int next = before[size_t(b)];
        for (long long v = r.begin; v < r.end; ++v) {
            if (!used[size_t(first + v)].load(std::memory_order_relaxed)) continue;
            std::memcpy(positions + 3 * size_t(next), vertices.data + 3 * size_t(first + v), 3 * sizeof(float));
            newIndex[size_t(v)] = next++;
        }
    });
    runBands(threads, cornerBands, [&](int b) {
        const BandRange r = bandRange(corners, cornerBands, b);
        for (long long k = r.begin; k < r.end; ++k) triangles[k] = newIndex[size_t(faces.data[k] - first)];
    });
    return rec;
}

}  // namespace

void CompactScratch::number(const TripleRows<float>& vertices, const TripleRows<int>& faces)
{
    // marks_ only grows, and every entry must be -1 on entry, either from the resize or from an
    // earlier clear.
    if (marks_.size() < size_t(vertices.count)) marks_.resize(size_t(vertices.count), -1);
    used_.clear();
    const size_t corners = 3 * size_t(faces.count);
    for (size_t k = 0; k < corners; ++k) {
        const int index = faces.data[k];
        if (index < 0 || index >= vertices.count) {
            // Undoes the marks already set, so the scratch is all -1 again for the next call.
            clear();
            throw kIndexOutside;
        }
        // A mark of 0 means used but not yet numbered, so each vertex enters used_ only once.
        if (marks_[size_t(index)] < 0) {
            marks_[size_t(index)] = 0;
            used_.push_back(index);
        }
    }
    if (used_.empty()) return;
    // Walking the marked span beats sorting when the used vertices fill much of it.
    const auto [lo, hi] = std::minmax_element(used_.begin(), used_.end());
    const size_t span = size_t(*hi - *lo) + 1;
    size_t log = 1;
    while ((size_t(1) << log) < used_.size()) ++log;
    // log is the smallest exponent of at least 1 whose power of two covers used_.size(): for 1000
    // used vertices it is 10, so a span of up to 10000 is walked instead of sorted.
    if (span <= used_.size() * log) {
        const int first = *lo;
        size_t next = 0;
        for (size_t v = size_t(first); v < size_t(first) + span; ++v)
            if (marks_[v] >= 0) used_[next++] = int(v);
    } else {
        std::sort(used_.begin(), used_.end());
    }
    // marks_ now maps each used vertex to its row in the copy.
    for (size_t i = 0; i < used_.size(); ++i) marks_[size_t(used_[i])] = int(i);
}

void CompactScratch::clear()
{
    for (const int v : used_) marks_[size_t(v)] = -1;
    used_.clear();
}

varRef compactCopy(const TripleRows<float>& vertices, const TripleRows<int>& faces, CompactScratch& scratch,
                   int threads)
{
    threads = meshThreadCount(threads);
    if (threads > 1 && 3LL * faces.count >= kMinParallelCorners) return denseCopy(vertices, faces, threads);
    scratch.number(vertices, faces);
    const std::vector<int>& used = scratch.used();
    float* positions;
    int* triangles;
    varRef rec = newCopy(int(used.size()), faces.count, positions, triangles);
    for (size_t i = 0; i < used.size(); ++i)
        std::memcpy(positions + 3 * i, vertices.data + 3 * size_t(used[i]), 3 * sizeof(float));
    const size_t corners = 3 * size_t(faces.count);
    // Every corner was marked by number, so each lookup yields a valid row.
    for (size_t k = 0; k < corners; ++k) triangles[k] = scratch.newIndex(faces.data[k]);
    // Resets the marks for the next record of the export.
    scratch.clear();
    return rec;
}
