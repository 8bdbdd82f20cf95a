// The vertex normals of mesh preparation (face normals summed per vertex, then
// two passes over the triangle neighbours) on several threads. Each band of
// vertices adds the contributions to its own rows in triangle order, so every
// row receives the same additions in the same order as the serial loops, for
// any thread count.
#pragma once

#include <vector>

class SmoothedNormals {
public:
    // Plans the bands; throws when a triangle index lies outside 0 .. n - 1.
    SmoothedNormals(const int* triangles, int m, int n, int threads);

    // accumulateFaceNormals, then sumTriangleNeighbours twice, into the n rows of normals.
    void compute(const float* positions, float* normals) const;

private:
    struct Band {
        int first = 0;  // vertices [first, end)
        int end = 0;
        long long firstTriangle = 0;  // triangles [firstTriangle, endTriangle) touch the band
        long long endTriangle = 0;
    };
    template <class Contribution> void pass(float* out, Contribution contribution) const;

    const int* triangles_;
    int n_;
    int threads_;
    std::vector<Band> bands_;
};
