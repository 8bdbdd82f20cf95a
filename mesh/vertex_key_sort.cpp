#include "vertex_key_sort.h"

#include <algorithm>
#include <climits>

#include "parallel_bands.h"

namespace {

constexpr int kDigitBits = 11;
constexpr uint32_t kBuckets = uint32_t(1) << kDigitBits;
constexpr long long kMinChunkItems = 1 << 15;

int coordinate(const VertexKey& key, int axis) { return axis == 0 ? key.kx : axis == 1 ? key.ky : key.kz; }

// One pass of the digit at `shift` of coordinate `axis` (less its minimum): a
// stable counting sort of from into to, chunk by chunk.
void sortDigit(const std::vector<KeyedVertex>& from, std::vector<KeyedVertex>& to, int axis, int lowest, int shift,
               int threads, int chunks)
{
    const long long n = static_cast<long long>(from.size());
    std::vector<uint32_t> counts(size_t(chunks) * kBuckets, 0);
    auto digit = [&](const KeyedVertex& item) {
        return ((uint32_t(coordinate(item.key, axis)) - uint32_t(lowest)) >> shift) & (kBuckets - 1);
    };
    runBands(threads, chunks, [&](int c) {
        uint32_t* count = counts.data() + size_t(c) * kBuckets;
        const BandRange r = bandRange(n, chunks, c);
        for (long long i = r.begin; i < r.end; ++i) ++count[digit(from[size_t(i)])];
    });
    // Start of every (digit, chunk) run: digits in order, chunks in order within a digit.
    uint32_t run = 0;
    for (uint32_t d = 0; d < kBuckets; ++d)
        for (int c = 0; c < chunks; ++c) {
            uint32_t& count = counts[size_t(c) * kBuckets + d];
            const uint32_t k = count;
            count = run;
            run += k;
        }
    runBands(threads, chunks, [&](int c) {
        uint32_t* next = counts.data() + size_t(c) * kBuckets;
        const BandRange r = bandRange(n, chunks, c);
        for (long long i = r.begin; i < r.end; ++i) to[next[digit(from[size_t(i)])]++] = from[size_t(i)];
    });
}

}  // namespace

void sortByVertexKey(std::vector<KeyedVertex>& items, int threads)
{
    const long long n = static_cast<long long>(items.size());
    if (n < 2) return;
    threads = meshThreadCount(threads);
    const int chunks = static_cast<int>(std::max(1LL, std::min<long long>(threads, n / kMinChunkItems)));
    int lowest[3] = {INT_MAX, INT_MAX, INT_MAX};
    int highest[3] = {INT_MIN, INT_MIN, INT_MIN};
    for (const KeyedVertex& item : items)
        for (int a = 0; a < 3; ++a) {
            lowest[a] = std::min(lowest[a], coordinate(item.key, a));
            highest[a] = std::max(highest[a], coordinate(item.key, a));
        }
    std::vector<KeyedVertex> other(items.size());
    // Least significant first: kz, then ky, then kx.
    for (int axis = 2; axis >= 0; --axis) {
        const uint32_t span = uint32_t(highest[axis]) - uint32_t(lowest[axis]);
        for (int shift = 0; shift < 32 && (span >> shift) != 0; shift += kDigitBits) {
            sortDigit(items, other, axis, lowest[axis], shift, threads, chunks);
            items.swap(other);
        }
    }
}
