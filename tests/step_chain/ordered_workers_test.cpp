/*
 * Tests OrderedWorkers, which is built with a job count, a worker count, a lookahead and a job
 * that takes an index, and whose wait(i) returns once job i has finished. The checks are that each
 * job runs exactly once, including with zero workers; that no job beyond the last waited index
 * plus the lookahead starts; that destroying the pool drops jobs not yet started; and that a
 * throwing job does not stop the others.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ordered_workers.h"

TEST(OrderedWorkers, EveryJobRunsOnceAndIsDoneWhenWaitedFor)
{
    for (int workers : {0, 1, 3, 8}) {
        SCOPED_TRACE(workers);
        const int count = 200;
        std::vector<std::atomic<int>> runs(count);
        std::vector<int> result(count, -1);
        OrderedWorkers pool(count, workers, 4, [&](int i) {
            ++runs[static_cast<size_t>(i)];
            // Every seventh job sleeps, so jobs finish out of order and wait(i) has to block until
            // job i itself has written its result.
            if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            result[static_cast<size_t>(i)] = i * i;
        });
        for (int i = 0; i < count; ++i) {
            pool.wait(i);
            // Checked right after wait, so wait must not return before job i's write.
            ASSERT_EQ(result[static_cast<size_t>(i)], i * i);
        }
        for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << i;
    }
}

TEST(OrderedWorkers, JobsStayWithinTheWindowPastTheLastWait)
{
    const int count = 100, lookahead = 5;
    std::atomic<int> highest{-1};
    {
        OrderedWorkers pool(count, 4, lookahead, [&](int i) {
            // Keeps the highest index any job has run. The compare-exchange retries until it
            // either stores i or sees a larger value.
            int seen = highest.load();
            while (i > seen && !highest.compare_exchange_weak(seen, i)) {
            }
        });
        pool.wait(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // After wait(10), no job beyond 10 + 5 may have started, even given time to run ahead.
        EXPECT_LE(highest.load(), 10 + lookahead);
        // Leaving without waiting for the rest drops what has not started.
    }
    // The destructor must not run the remaining jobs either.
    EXPECT_LE(highest.load(), 10 + lookahead);
}

TEST(OrderedWorkers, AThrowingJobLeavesTheOthersRunning)
{
    std::vector<int> done(50, 0);
    OrderedWorkers pool(50, 3, 50, [&](int i) {
        if (i == 17) throw "broken";
        done[static_cast<size_t>(i)] = 1;
    });
    // Waiting on the failed job 17 returns without an error, and every other job still completes.
    for (int i = 0; i < 50; ++i) pool.wait(i);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(done[static_cast<size_t>(i)], i == 17 ? 0 : 1) << i;
}
