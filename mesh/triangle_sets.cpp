/*
 * Groups triangles into sets connected by shared vertex indices, with a union-find over set ids.
 * build gives each vertex the set of the first triangle that uses it, opens a new set for a
 * triangle with no seen corner, and unites sets when a triangle touches several.
 */
#include "triangle_sets.h"

#include <cstdint>

void checkTriangleIndices(const int* triangles, int triangleCount, int vertexCount)
{
    const int64_t corners = int64_t(triangleCount) * 3;
    for (int64_t i = 0; i < corners; ++i)
        if (triangles[i] < 0 || triangles[i] >= vertexCount) throw "vertex index out of range";
}

int TriangleSets::root(int set)
{
    // Path halving: each step relinks the set to its grandparent, which keeps parents pointing to
    // smaller ids.
    while (parent[size_t(set)] != set) {
        parent[size_t(set)] = parent[size_t(parent[size_t(set)])];
        set = parent[size_t(set)];
    }
    return set;
}

void TriangleSets::unite(int a, int b)
{
    const int ra = root(a);
    const int rb = root(b);
    // The larger root is hung below the smaller, so every root is its tree's smallest id.
    if (ra < rb)
        parent[size_t(rb)] = ra;
    else if (rb < ra)
        parent[size_t(ra)] = rb;
}

void TriangleSets::build(const int* triangles, int triangleCount, int vertexCount)
{
    checkTriangleIndices(triangles, triangleCount, vertexCount);
    parent.clear();
    vertexSet.assign(static_cast<size_t>(vertexCount), -1);
    setCount = 0;
    for (int i = 0; i < triangleCount; ++i) {
        const int* t = triangles + 3 * size_t(i);
        int& sa = vertexSet[size_t(t[0])];
        int& sb = vertexSet[size_t(t[1])];
        int& sc = vertexSet[size_t(t[2])];
        const bool seenA = sa >= 0, seenB = sb >= 0, seenC = sc >= 0;
        const int seen = seenA + seenB + seenC;
        if (seen == 0) {
            parent.push_back(setCount);
            sa = sb = sc = setCount++;
        } else if (seen == 1) {
            const int s = seenA ? sa : seenB ? sb : sc;
            sa = sb = sc = s;
        } else if (seen == 2) {
            // With two corners seen, first and second pick exactly those two: a and c if b is new,
            // b and c if a is new, a and b if c is new.
            const int first = seenA ? sa : sb;
            const int second = seenC ? sc : sb;
            unite(first, second);
            if (!seenA) sa = first;
            if (!seenB) sb = first;
            if (!seenC) sc = first;
        } else {
            unite(sa, sb);
            unite(sb, sc);
        }
    }
}
