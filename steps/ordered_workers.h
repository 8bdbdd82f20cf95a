// Runs one job per file on worker threads while the caller takes the results in
// order on its own thread, so everything it reports keeps the order of the files.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "worker_threads.h"

// Worker threads for the per-file work of a read: the cores this process may
// run on but one (left to the caller), at least 1 and at most 8.
int fileWorkerThreads();

class OrderedWorkers {
public:
    // job(i) for i = 0 .. count-1, started in increasing order and at most
    // lookahead past the last index waited for. The job keeps its result where
    // the caller finds it by i; it must not throw. With no workers each job runs
    // on the caller's thread inside wait. A value tree (whose counts are plain
    // integers) that a job touches, no other thread touches until wait(i).
    OrderedWorkers(int count, int workers, int lookahead, std::function<void(int)> job);
    ~OrderedWorkers();  // jobs not started are dropped; the workers are joined
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // Returns when job i is done; i increases from call to call.
    void wait(int i);

private:
    void work();

    const int count_;
    const int lookahead_;
    const std::function<void(int)> job_;
    std::vector<char> done_;
    std::mutex mutex_;
    std::condition_variable startable_;
    std::condition_variable finished_;
    int next_ = 0;    // the next job to start
    int waited_ = 0;  // jobs below waited_ + lookahead_ may start
    int awaited_ = -1;  // the job the caller sleeps on
    bool stopping_ = false;
    WorkerThreads threads_;
};
