#include "triangle_parts.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

namespace {

const char* const kIndexOutside = "vertex index out of range";
constexpr int kMinChunkTriangles = 1 << 16;
// Bound of the per-chunk part counters (chunks x parts).
constexpr size_t kMaxChunkCounters = size_t(1) << 23;

int chunksFor(int triangleCount, int threads) { return bandsFor(triangleCount, threads, kMinChunkTriangles); }

// Parent links only ever point to a smaller vertex index: a root is hooked below
// a smaller vertex of the other tree, and halving moves a link to its
// grandparent. So every tree's root is its smallest vertex, whatever order the
// threads unite in. Shared: several threads unite at once.
template <bool Shared> class VertexForest {
public:
    explicit VertexForest(std::atomic<int>* parent) : parent_(parent) {}
    int parent(int v) const { return parent_[size_t(v)].load(std::memory_order_relaxed); }

    int find(int x) const
    {
        for (;;) {
            const int p = parent(x);
            if (p == x) return x;
            const int g = parent(p);
            if (g == p) return p;
            // A late store can only put back an older ancestor: harmless.
            parent_[size_t(x)].store(g, std::memory_order_relaxed);
            x = g;
        }
    }

    // Unites the trees of a and b; returns a vertex of the united tree.
    int unite(int a, int b) const
    {
        for (;;) {
            if (a == b) return a;
            if (a > b) std::swap(a, b);
            if (hook(b, a)) return a;
            a = find(a);
            b = find(b);
        }
    }

    void uniteCorners(const int* t) const
    {
        const int p = parent(t[0]);
        if (parent(t[1]) == p && parent(t[2]) == p) return;  // one tree already
        int r = find(t[0]);
        const int rb = find(t[1]);
        if (rb != r) r = unite(r, rb);
        const int rc = find(t[2]);
        if (rc != r) unite(find(r), rc);
    }

private:
    // Hangs root b below a; false when b stopped being a root meanwhile.
    bool hook(int b, int a) const
    {
        if (!Shared) {
            parent_[size_t(b)].store(a, std::memory_order_relaxed);
            return true;
        }
        int expected = b;
        return parent_[size_t(b)].compare_exchange_strong(expected, a, std::memory_order_relaxed);
    }

    std::atomic<int>* parent_;
};

int forestParent(const std::atomic<int>* parent, int v) { return parent[size_t(v)].load(std::memory_order_relaxed); }

template <bool Shared> void lowerTo(std::atomic<int>& first, int i)
{
    int seen = first.load(std::memory_order_relaxed);
    if (!Shared) {
        if (i < seen) first.store(i, std::memory_order_relaxed);
        return;
    }
    while (i < seen && !first.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
    }
}

// Unites the corners of triangles [begin, end); each vertex learns its first triangle.
template <bool Shared>
void uniteTriangles(const int* triangles, int begin, int end, int n, std::atomic<int>* parent, std::atomic<int>* firstUse)
{
    const VertexForest<Shared> forest(parent);
    for (int i = begin; i < end; ++i) {
        const int* t = triangles + 3 * size_t(i);
        for (int k = 0; k < 3; ++k) {
            if (t[k] < 0 || t[k] >= n) throw kIndexOutside;
            lowerTo<Shared>(firstUse[size_t(t[k])], i);
        }
        forest.uniteCorners(t);
    }
}

}  // namespace

TriangleParts::TriangleParts(const int* triangles, int triangleCount, int vertexCount, int threads)
    : triangles_(triangles), threads_(meshThreadCount(threads)), chunks_(1), triangleCount_(triangleCount)
{
    const int n = vertexCount;
    std::unique_ptr<std::atomic<int>[]> parent(new std::atomic<int>[size_t(n)]);
    std::unique_ptr<std::atomic<int>[]> firstUse(new std::atomic<int>[size_t(n)]);
    const int vertexBands = bandsFor(n, threads_, kMinChunkTriangles);
    runBands(threads_, vertexBands, [&](int b) {
        const BandRange r = bandRange(n, vertexBands, b);
        for (int v = int(r.begin); v < int(r.end); ++v) {
            parent[size_t(v)].store(v, std::memory_order_relaxed);
            firstUse[size_t(v)].store(INT_MAX, std::memory_order_relaxed);
        }
    });

    const int unionChunks = chunksFor(triangleCount, threads_);
    if (unionChunks == 1) {
        uniteTriangles<false>(triangles, 0, triangleCount, n, parent.get(), firstUse.get());
    } else {
        runBands(threads_, unionChunks, [&](int c) {
            const BandRange r = bandRange(triangleCount, unionChunks, c);
            uniteTriangles<true>(triangles, int(r.begin), int(r.end), n, parent.get(), firstUse.get());
        });
    }

    // Parts are numbered in the order of their roots, each tree's smallest vertex:
    // the vertices first learn their roots, then the roots their numbers, band by
    // band, then the other vertices take their root's number.
    constexpr int kRoot = -2;
    partOfVertex_.reset(new int[size_t(n)]);
    int* partOf = partOfVertex_.get();
    std::vector<int> rootsBefore(size_t(vertexBands) + 1, 0);
    runBands(threads_, vertexBands, [&](int b) {
        const BandRange r = bandRange(n, vertexBands, b);
        int roots = 0;
        for (int v = int(r.begin); v < int(r.end); ++v) {
            int root = v;
            while (forestParent(parent.get(), root) != root) root = forestParent(parent.get(), root);
            parent[size_t(v)].store(root, std::memory_order_relaxed);  // shortens the later walks
            const bool used = firstUse[size_t(v)].load(std::memory_order_relaxed) != INT_MAX;
            partOf[v] = !used ? -1 : root == v ? kRoot : root;
            roots += used && root == v;
        }
        rootsBefore[size_t(b) + 1] = roots;
    });
    for (int b = 0; b < vertexBands; ++b) rootsBefore[size_t(b) + 1] += rootsBefore[size_t(b)];
    runBands(threads_, vertexBands, [&](int b) {
        const BandRange r = bandRange(n, vertexBands, b);
        int next = rootsBefore[size_t(b)];
        for (int v = int(r.begin); v < int(r.end); ++v)
            if (partOf[v] == kRoot) partOf[v] = next++;
    });
    runBands(threads_, vertexBands, [&](int b) {
        const BandRange r = bandRange(n, vertexBands, b);
        for (int v = int(r.begin); v < int(r.end); ++v)
            if (forestParent(parent.get(), v) != v && partOf[v] >= 0) partOf[v] = partOf[partOf[v]];
    });
    const size_t parts = size_t(rootsBefore.back());

    // Triangles per part and chunk with each part's first triangle in the chunk,
    // and the triangles that open a new set.
    chunks_ = chunksFor(triangleCount, threads_);
    if (parts > 0) chunks_ = std::max(1, std::min(chunks_, int(kMaxChunkCounters / parts)));
    chunkCounts_.assign(size_t(chunks_) * parts, 0);
    std::vector<int> chunkFirst(size_t(chunks_) * parts);
    std::vector<int> opened(size_t(chunks_), 0);
    runBands(threads_, chunks_, [&](int c) {
        int* counts = chunkCounts_.data() + size_t(c) * parts;
        int* first = chunkFirst.data() + size_t(c) * parts;
        const BandRange r = bandRange(triangleCount, chunks_, c);
        int opens = 0;
        for (int i = int(r.begin); i < int(r.end); ++i) {
            const int* t = triangles + 3 * size_t(i);
            const int part = partOf[t[0]];
            if (counts[part]++ == 0) first[part] = i;
            opens += firstUse[size_t(t[0])].load(std::memory_order_relaxed) == i &&
                     firstUse[size_t(t[1])].load(std::memory_order_relaxed) == i &&
                     firstUse[size_t(t[2])].load(std::memory_order_relaxed) == i;
        }
        opened[size_t(c)] = opens;
    });
    triangleTotal_.assign(parts, 0);
    firstTriangle_.assign(parts, -1);
    for (int c = 0; c < chunks_; ++c) {
        setCount_ += opened[size_t(c)];
        for (size_t p = 0; p < parts; ++p) {
            const int count = chunkCounts_[size_t(c) * parts + p];
            if (count > 0 && triangleTotal_[p] == 0) firstTriangle_[p] = chunkFirst[size_t(c) * parts + p];
            triangleTotal_[p] += count;
        }
    }
}
