#include "vertex_key_sort.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "parallel_bands.h"

namespace {

constexpr long long kMinChunkItems = 1 << 15;
constexpr int kMaxBucketBits = 16;
constexpr int kItemsPerBucket = 256;

int coordinate(const VertexKey& key, int axis) { return axis == 0 ? key.kx : axis == 1 ? key.ky : key.kz; }

int bitWidth(uint32_t v)
{
    int w = 0;
    while (w < 32 && (v >> w) != 0) ++w;
    return w;
}

// A key's coordinates less their minimum, kx's bits first, as one number; its
// leading `bits` bits choose the bucket and the rest orders the keys within it.
struct PackedKey {
    int lowest[3];
    int width[3];
    int bits;      // leading bits
    int restBits;  // the other bits

    // The first `count` bits after the first `skip` bits.
    uint64_t slice(const VertexKey& key, int skip, int count) const
    {
        uint64_t d = 0;
        for (int a = 0; a < 3 && count > 0; ++a) {
            const uint32_t r = uint32_t(coordinate(key, a)) - uint32_t(lowest[a]);
            int w = width[a];
            const int skipped = std::min(w, skip);
            skip -= skipped;
            w -= skipped;  // r's low w bits are left
            const int take = std::min(w, count);
            if (take > 0) d = (d << take) | ((uint64_t(r) >> (w - take)) & ((uint64_t(1) << take) - 1));
            count -= take;
        }
        return d;
    }
    uint32_t bucket(const VertexKey& key) const { return uint32_t(slice(key, 0, bits)); }
    uint64_t rest(const VertexKey& key) const { return slice(key, bits, restBits); }
};

bool byKey(const KeyedVertex& a, const KeyedVertex& b) { return a.key < b.key; }

}  // namespace

// Distributes the items into buckets by their leading key bits (chunk by chunk,
// each chunk's items into its own runs), then sorts every bucket by the full key.
void sortByVertexKey(const KeyedVertex* items, long long n, KeyedVertex* sorted, int threads)
{
    if (n < 2) {
        std::copy(items, items + n, sorted);
        return;
    }
    threads = meshThreadCount(threads);
    const int chunks = bandsFor(n, threads, kMinChunkItems);

    std::vector<int> chunkLow(size_t(chunks) * 3, INT_MAX), chunkHigh(size_t(chunks) * 3, INT_MIN);
    runBands(threads, chunks, [&](int c) {
        const BandRange r = bandRange(n, chunks, c);
        int lo[3] = {INT_MAX, INT_MAX, INT_MAX};
        int hi[3] = {INT_MIN, INT_MIN, INT_MIN};
        for (long long i = r.begin; i < r.end; ++i) {
            const VertexKey& k = items[i].key;
            lo[0] = std::min(lo[0], k.kx);
            hi[0] = std::max(hi[0], k.kx);
            lo[1] = std::min(lo[1], k.ky);
            hi[1] = std::max(hi[1], k.ky);
            lo[2] = std::min(lo[2], k.kz);
            hi[2] = std::max(hi[2], k.kz);
        }
        std::copy(lo, lo + 3, &chunkLow[size_t(c) * 3]);
        std::copy(hi, hi + 3, &chunkHigh[size_t(c) * 3]);
    });
    PackedKey lead{{INT_MAX, INT_MAX, INT_MAX}, {0, 0, 0}, 0, 0};
    int totalBits = 0;
    for (int a = 0; a < 3; ++a) {
        int high = INT_MIN;
        for (int c = 0; c < chunks; ++c) {
            lead.lowest[a] = std::min(lead.lowest[a], chunkLow[size_t(c) * 3 + a]);
            high = std::max(high, chunkHigh[size_t(c) * 3 + a]);
        }
        lead.width[a] = bitWidth(uint32_t(high) - uint32_t(lead.lowest[a]));
        totalBits += lead.width[a];
    }
    lead.bits = std::min({totalBits, kMaxBucketBits, bitWidth(uint32_t(n / kItemsPerBucket))});
    lead.restBits = totalBits - lead.bits;
    const size_t buckets = size_t(1) << lead.bits;

    // Start of every (bucket, chunk) run: buckets in order, chunks in order within a bucket.
    std::vector<long long> next(size_t(chunks) * buckets, 0);
    runBands(threads, chunks, [&](int c) {
        long long* count = next.data() + size_t(c) * buckets;
        const BandRange r = bandRange(n, chunks, c);
        for (long long i = r.begin; i < r.end; ++i) ++count[lead.bucket(items[i].key)];
    });
    std::vector<long long> bucketStart(buckets + 1, 0);
    long long run = 0;
    for (size_t d = 0; d < buckets; ++d) {
        bucketStart[d] = run;
        for (int c = 0; c < chunks; ++c) {
            long long& count = next[size_t(c) * buckets + d];
            const long long k = count;
            count = run;
            run += k;
        }
    }
    bucketStart[buckets] = run;
    runBands(threads, chunks, [&](int c) {
        long long* at = next.data() + size_t(c) * buckets;
        const BandRange r = bandRange(n, chunks, c);
        for (long long i = r.begin; i < r.end; ++i) sorted[at[lead.bucket(items[i].key)]++] = items[i];
    });

    // Buckets in groups, so that a thread claims a few thousand items at a time.
    // Within a bucket the keys compare as their packed rest when it fits 64 bits.
    const int groups = static_cast<int>(std::max<size_t>(1, std::min<size_t>(buckets, size_t(n / 4096))));
    runBands(threads, groups, [&](int g) {
        std::vector<std::pair<uint64_t, uint32_t>> order;
        std::vector<KeyedVertex> copy;
        const BandRange r = bandRange(static_cast<long long>(buckets), groups, g);
        for (long long d = r.begin; d < r.end; ++d) {
            KeyedVertex* first = sorted + bucketStart[size_t(d)];
            const size_t count = size_t(bucketStart[size_t(d) + 1] - bucketStart[size_t(d)]);
            if (count < 2) continue;
            if (lead.restBits > 64) {
                std::sort(first, first + count, byKey);
                continue;
            }
            order.resize(count);
            for (size_t i = 0; i < count; ++i) order[i] = {lead.rest(first[i].key), uint32_t(i)};
            std::sort(order.begin(), order.end());
            copy.assign(first, first + count);
            for (size_t i = 0; i < count; ++i) first[i] = copy[order[i].second];
        }
    });
}
