/*
 * Runs one job over numbered bands on short-lived threads. meshThreadCount picks the thread count,
 * bandsFor sizes the work, and runBands hands out bands through a shared counter and rethrows
 * failures after every thread has joined.
 */
#include "parallel_bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

int meshThreadCount(int requested)
{
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 8u));
}

int bandsFor(long long items, int threads, long long minItems)
{
    constexpr long long kBandsPerThread = 4;
    if (threads <= 1) return 1;
    // Example: 8 threads, 100000 items and minItems 16384 give min(32, 6) = 6 bands; fewer items
    // than minItems still give 1 band.
    return static_cast<int>(std::max(1LL, std::min(threads * kBandsPerThread, items / std::max(1LL, minItems))));
}

void runBands(int threads, int bands, const std::function<void(int)>& job)
{
    if (bands <= 0) return;
    std::atomic<int> next{0};
    std::vector<std::exception_ptr> failures(static_cast<size_t>(bands));
    auto drain = [&] {
        // Each thread claims the next unclaimed band from the atomic counter, so every band runs
        // exactly once whether or not the helpers started.
        for (int band = next++; band < bands; band = next++) {
            try {
                job(band);
            } catch (...) {
                failures[static_cast<size_t>(band)] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const int wanted = std::min(threads, bands) - 1;
    for (int i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back(drain);
        } catch (const std::system_error&) {
            break;  // fewer threads; the caller drains what is left
        }
    }
    drain();
    for (std::thread& t : helpers) t.join();
    // Failures are scanned in band order only after all joins, so the lowest failing band's
    // exception is rethrown with no thread left running.
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}
