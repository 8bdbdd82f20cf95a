/*
 * Workers claim slice indices in order, decode each slice by its path, and store the result and a
 * ready flag under one mutex; a slice starts only while its index is below taken_ plus lookahead_.
 * take(i) sleeps until slot i is ready, moves the result out and advances taken_, which lets the
 * workers start more slices. One condition variable carries every change, so each side re-checks
 * its predicate on every notify. The destructor sets stopping_, wakes all threads and joins them;
 * slices not yet started are skipped.
 */
#include "slice_prefetch.h"

#include <algorithm>
#include <utility>

int sliceDecodeThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // For example, 4 cores give 3 threads and 16 give 8; 2 or fewer, including a 0 when the count
    // is unknown, give 1.
    return cores > 2 ? static_cast<int>(std::min(cores - 1, 8u)) : 1;
}

SlicePrefetch::SlicePrefetch(std::vector<std::string> paths, int workers, int lookahead)
    : paths_(std::move(paths)), lookahead_(lookahead < 1 ? 1 : lookahead), results_(paths_.size()),
      ready_(paths_.size(), 0)
{
    for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { work(); });
}

SlicePrefetch::~SlicePrefetch()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void SlicePrefetch::work()
{
    const int count = static_cast<int>(paths_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || nextToDecode_ >= count || nextToDecode_ < taken_ + lookahead_; });
        if (stopping_ || nextToDecode_ >= count) return;
        const int i = nextToDecode_++;
        lock.unlock();
        std::unique_ptr<DecodedSlice> slice;
        try {
            // Decoded without a header or source, so each worker parses its file from the start.
            slice = decodeSlice(paths_[static_cast<size_t>(i)]);
        } catch (...) {
            // Nothing may leave a worker: the slice counts as undecodable.
            slice = std::make_unique<DecodedSlice>();
        }
        lock.lock();
        results_[static_cast<size_t>(i)] = std::move(slice);
        ready_[static_cast<size_t>(i)] = 1;
        // notify_all because the caller and any idle workers all wait on changed_.
        changed_.notify_all();
    }
}

std::unique_ptr<DecodedSlice> SlicePrefetch::take(int i)
{
    const auto at = static_cast<size_t>(i);
    std::unique_lock<std::mutex> lock(mutex_);
    // With no workers the slice is decoded here, on the caller's thread.
    if (workers_.empty()) {
        lock.unlock();
        return decodeSlice(paths_[at]);
    }
    changed_.wait(lock, [&] { return ready_[at] != 0; });
    std::unique_ptr<DecodedSlice> slice = std::move(results_[at]);
    // Widens the window: with lookahead 2, after take(3) slices 4 and 5 may start.
    taken_ = i + 1;
    lock.unlock();
    changed_.notify_all();
    return slice;
}
