// Fork-join helper of the mesh tools: one job over a number of bands, spread
// over a few threads that live for one call.
#pragma once

#include <functional>

// The thread count to use: requested when positive, else the machine's cores (at most 8).
int meshThreadCount(int requested);

// Calls job(band) once for every band in 0 .. bands - 1 on at most `threads`
// threads (the caller included) and returns when all calls have returned.
// The exception of the lowest failing band is rethrown here. Jobs get plain
// arrays, no value-tree handle (its counts are plain integers).
void runBands(int threads, int bands, const std::function<void(int)>& job);

// How many bands to cut `items` into: one for a single thread, else a few per
// thread (so that a thread the system holds back leaves its share to the
// others) of at least minItems each.
int bandsFor(long long items, int threads, long long minItems);

// Splits 0 .. count - 1 into `bands` contiguous ranges; range b is [begin, end).
struct BandRange {
    long long begin, end;
};
inline BandRange bandRange(long long count, int bands, int band)
{
    return {count * band / bands, count * (band + 1) / bands};
}
