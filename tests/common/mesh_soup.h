// A large triangle list of many connected parts for comparing the mesh tools
// with straightforward references: parts of every size (of 1 to 3 triangles,
// several of equal size, more than 2000 of 4 or more, a few of thousands),
// fans that meet at vertex 0, degenerate triangles, unused vertices, the
// triangles of all parts shuffled together and the vertex indices scattered.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "vertex_weld.h"

struct MeshSoup {
    std::vector<float> positions;
    std::vector<int> triangles;
};

class SoupRandom {
public:
    explicit SoupRandom(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % uint32_t(n)); }
    template <class T> void shuffle(std::vector<T>& v)
    {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(below(int(i)))]);
    }

private:
    uint32_t state_;
};

inline MeshSoup makeMeshSoup(uint32_t seed)
{
    SoupRandom random(seed);
    std::vector<int> sizes;
    for (int p = 0; p < 3400; ++p) sizes.push_back(1 + random.below(8));  // many small, some dropped
    for (int p = 0; p < 40; ++p) sizes.push_back(12);                      // equal sizes
    for (int p = 0; p < 60; ++p) sizes.push_back(20 + random.below(400));
    for (int p = 0; p < 20; ++p) sizes.push_back(4000 + random.below(20000));

    // Each part is a strip over its own vertex slots; slot 0 of three parts is vertex 0.
    std::vector<std::vector<int>> strips;
    int slots = 0;
    for (const int size : sizes) {
        std::vector<int> t;
        const int first = slots;
        for (int k = 0; k < size; ++k) {
            const int a = first + k, b = first + k + 1, c = first + k + 2;
            if (random.below(50) == 0)
                t.insert(t.end(), {a, a, c});  // degenerate, still joined through a and c
            else if (k % 2 == 0)
                t.insert(t.end(), {a, b, c});
            else
                t.insert(t.end(), {b, a, c});
        }
        slots += size + 2;
        strips.push_back(t);
    }
    const int unused = slots / 10;
    std::vector<int> index(size_t(slots + unused));
    for (size_t i = 0; i < index.size(); ++i) index[i] = int(i);
    random.shuffle(index);
    const int sharedSlots[3] = {0, sizes[0] + 2, sizes[0] + sizes[1] + 4};
    const int zeroAt = int(std::find(index.begin(), index.end(), 0) - index.begin());
    for (const int s : sharedSlots) index[size_t(s)] = 0;
    index[size_t(zeroAt)] = int(index.size());  // the displaced slot gets a fresh vertex

    MeshSoup soup;
    const int vertexCount = int(index.size()) + 1;
    for (int v = 0; v < vertexCount; ++v)
        for (int k = 0; k < 3; ++k) {
            // On a grid of 0.00007 around the origin: neighbours share weld cells now and then.
            soup.positions.push_back(float(random.below(20001) - 10000) * 0.00007f);
        }
    std::vector<std::pair<int, int>> order;  // (part, triangle within part)
    for (size_t p = 0; p < strips.size(); ++p)
        for (size_t k = 0; k < strips[p].size() / 3; ++k) order.push_back({int(p), int(k)});
    random.shuffle(order);
    // Within a part the triangles keep their strip order, so that each part grows connected.
    std::vector<size_t> nextOf(strips.size(), 0);
    for (const auto& o : order) {
        const std::vector<int>& t = strips[size_t(o.first)];
        const size_t k = nextOf[size_t(o.first)]++;
        for (int c = 0; c < 3; ++c) soup.triangles.push_back(index[size_t(t[3 * k + size_t(c)])]);
    }
    return soup;
}

// The weld as the ordered map does it: insert every corner, number the keys in
// map order, look every corner up.
inline void referenceWeld(std::vector<float>& positions, std::vector<int>& triangles)
{
    VertexMap map;
    for (const int corner : triangles) map.insert(&positions[3 * size_t(corner)], corner);
    std::vector<float> welded;
    int rank = 0;
    for (auto& entry : map.mapV) {
        entry.second = rank++;
        float p[3];
        vertexKeyCorner(entry.first, p);
        welded.insert(welded.end(), p, p + 3);
    }
    for (int& corner : triangles) corner = map.find(&positions[3 * size_t(corner)]);
    positions = welded;
}
