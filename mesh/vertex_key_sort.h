// Sorting welded vertices by their grid key: a distribution by the leading key
// bits, then each bucket sorted, on several threads; the keys come out in the
// same order for any thread count.
#pragma once

#include <cstdint>

#include "vertex_weld.h"

struct KeyedVertex {
    VertexKey key;
    int vertex;
};

// Writes the n items into sorted (n slots) in key order (lexicographic, signed);
// the order of items with equal keys is left open.
void sortByVertexKey(const KeyedVertex* items, long long n, KeyedVertex* sorted, int threads);
