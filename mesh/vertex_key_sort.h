// Sorting welded vertices by their grid key: a stable radix sort over the
// keys' three coordinates, on several threads, with the same order for any
// thread count.
#pragma once

#include <cstdint>
#include <vector>

#include "vertex_weld.h"

struct KeyedVertex {
    VertexKey key;
    int vertex;
};

// Sorts the items by key (lexicographic, signed); items with equal keys keep their order.
void sortByVertexKey(std::vector<KeyedVertex>& items, int threads);
