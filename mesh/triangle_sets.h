// Connected sets of triangles sharing vertex indices, by union-find over flat arrays.
#pragma once

#include <cstddef>
#include <vector>

struct TriangleSets {
    std::vector<int> parent;       // per set; a root is its own parent
    std::vector<int> vertexSet;    // per vertex: its set, -1 when no triangle uses it
    int setCount = 0;              // sets created

    // Walks the triangles in order. A set's root always carries the smallest id of
    // the connected sets it joined, so roots do not depend on path compression.
    void build(const int* triangles, int triangleCount, int vertexCount);
    int root(int set);
    int rootOfVertex(int vertex) { return root(vertexSet[static_cast<size_t>(vertex)]); }

private:
    void unite(int a, int b);
};

// Throws when an index of the triangles lies outside 0 .. vertexCount - 1.
void checkTriangleIndices(const int* triangles, int triangleCount, int vertexCount);
