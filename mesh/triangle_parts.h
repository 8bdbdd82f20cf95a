// Connected parts of a triangle list: triangles that share a vertex index belong
// to one part. Found by a lock-free union-find over the vertices on several
// threads; every result below is the same for any thread count.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "parallel_bands.h"

class TriangleParts {
public:
    // Throws when an index lies outside 0 .. vertexCount - 1.
    TriangleParts(const int* triangles, int triangleCount, int vertexCount, int threads);

    // Parts are numbered in the order of their smallest vertex index.
    int partCount() const { return static_cast<int>(triangleTotal_.size()); }
    // The vertex's part; -1 when no triangle uses it.
    int partOfVertex(int v) const { return partOfVertex_[size_t(v)]; }
    int partOfTriangle(int i) const { return partOfVertex_[size_t(triangles_[3 * size_t(i)])]; }
    int triangleCount(int part) const { return triangleTotal_[size_t(part)]; }
    // The part's first triangle in list order: parts that start later come later.
    int firstTriangle(int part) const { return firstTriangle_[size_t(part)]; }
    // The sets a union-find that walks the triangles in order creates: one per
    // triangle none of whose corners an earlier triangle uses.
    int setCount() const { return setCount_; }

    // Calls write(slot, i, k) for every triangle i of a part whose slotOfPart is
    // not negative, k numbering the part's triangles in list order from 0; the
    // calls are spread over the threads. Runs once.
    template <class Write> void gather(const std::vector<int>& slotOfPart, Write write);

private:
    const int* triangles_;
    int threads_;
    int chunks_;
    std::unique_ptr<int[]> partOfVertex_;
    std::vector<int> triangleTotal_;
    std::vector<int> firstTriangle_;
    // Per chunk of triangles, per part: its triangles in the chunk, then in gather
    // the running position of the chunk's next triangle within the part.
    std::vector<int> chunkCounts_;
    int setCount_ = 0;
    int triangleCount_;
};

template <class Write> void TriangleParts::gather(const std::vector<int>& slotOfPart, Write write)
{
    const size_t parts = size_t(partCount());
    for (size_t p = 0; p < parts; ++p) {
        if (slotOfPart[p] < 0) continue;
        int run = 0;
        for (int c = 0; c < chunks_; ++c) {
            int& count = chunkCounts_[size_t(c) * parts + p];
            const int n = count;
            count = run;
            run += n;
        }
    }
    runBands(threads_, chunks_, [&](int c) {
        int* position = chunkCounts_.data() + size_t(c) * parts;
        const BandRange r = bandRange(triangleCount_, chunks_, c);
        for (int i = int(r.begin); i < int(r.end); ++i) {
            const int part = partOfTriangle(i);
            const int slot = slotOfPart[size_t(part)];
            if (slot >= 0) write(slot, i, position[part]++);
        }
    });
}
