/*
 * Runs one job over numbered bands using worker threads plus the caller. `run` publishes the job
 * and a new round under the mutex, wakes the workers, drains bands itself, then waits until no
 * worker is busy. Threads pick bands through one atomic counter, so each band index is claimed
 * exactly once per round.
 */
#include "band_workers.h"

// One thread fewer than asked, because the caller drains bands too.
BandWorkers::BandWorkers(int threads) { threads_.start(threads - 1, [this] { work(); }); }

BandWorkers::~BandWorkers() { threads_.stop(mutex_, wake_, stop_); }

void BandWorkers::drain(uint32_t round, const std::function<void(int)>* job, int bands)
{
    uint64_t claim = claim_.load();
    // Round 3 starts the claim at 3 << 32; each successful claim raises the low half, and the loop
    // ends when the round changes or the band count is reached.
    while ((claim >> 32) == round && static_cast<int>(claim & 0xffffffffu) < bands) {
        // On failure, `compare_exchange_weak` reloads `claim`, and the loop checks it again.
        if (!claim_.compare_exchange_weak(claim, claim + 1)) continue;
        try {
            (*job)(static_cast<int>(claim & 0xffffffffu));
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only the first exception of a round is kept.
            if (!failure_) failure_ = std::current_exception();
        }
        claim = claim_.load();
    }
}

void BandWorkers::work()
{
    uint32_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job;
        int bands;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
            job = job_;
            bands = bands_;
            // `busy_` rises under the same lock that reads the round, so `run` cannot stop waiting
            // while this worker still holds the job. A worker that wakes after the round is over
            // finds the counter exhausted or moved on, and runs nothing.
            ++busy_;
        }
        drain(seen, job, bands);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        finished_.notify_one();
    }
}

void BandWorkers::run(int bands, const std::function<void(int)>& job)
{
    uint32_t round;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        bands_ = bands;
        failure_ = nullptr;
        round = ++round_;
        claim_.store(uint64_t(round) << 32);
    }
    wake_.notify_all();
    drain(round, &job, bands);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return busy_ == 0; });
    // The job is only a reference held for the length of `run`.
    job_ = nullptr;
    if (failure_) std::rethrow_exception(failure_);
}
