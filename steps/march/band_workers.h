// A small fixed pool of threads that runs one job over a number of bands and
// waits for all of them; the calling thread takes part.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "worker_threads.h"

class BandWorkers {
public:
    // threads includes the caller; 1 runs everything on the caller.
    explicit BandWorkers(int threads);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Calls job(band) once for every band in 0 .. bands - 1, in any order and on
    // any thread, and returns when all calls have returned. The first exception
    // a job throws is rethrown here. Jobs get plain arrays, no value-tree
    // handle (its counts are plain integers).
    void run(int bands, const std::function<void(int)>& job);

    int threadCount() const { return threads_.count() + 1; }

private:
    void work();
    // Claims and runs bands of the given round until none is left.
    void drain(uint32_t round, const std::function<void(int)>* job, int bands);

    WorkerThreads threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0;
    // Round number in the high half, next band in the low half: a thread that
    // wakes late cannot claim a band of a later round.
    std::atomic<uint64_t> claim_{0};
    int busy_ = 0;
    uint32_t round_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};
