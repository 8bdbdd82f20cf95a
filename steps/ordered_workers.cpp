/*
 * Worker threads take job indices in increasing order under one mutex, start each only while it is
 * below waited_ plus lookahead_, and set its done_ flag once the job returns. wait(i) widens that
 * window, wakes the workers through startable_, then sleeps on finished_ until done_[i] is set;
 * awaited_ tells the worker that finishes job i to wake it. With no threads started, wait runs the
 * job itself. The destructor passes mutex_, startable_ and stopping_ to the thread pool's stop.
 */
#include "ordered_workers.h"

#include <algorithm>

#include <sched.h>
#include <thread>
#include <utility>

int fileWorkerThreads()
{
    // The processors this process may run on.
    cpu_set_t allowed;
    // CPU_COUNT of the affinity mask counts only the cores this process is allowed to use; if that
    // call fails, hardware_concurrency is used instead.
    const unsigned cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                                                              : std::thread::hardware_concurrency();
    // For example, 12 allowed cores give min(11, 8) = 8 workers and 3 give 2; 2 or fewer,
    // including a 0 from hardware_concurrency, give 1.
    return cores > 2 ? static_cast<int>(std::min(cores - 1, 8u)) : 1;
}

OrderedWorkers::OrderedWorkers(int count, int workers, int lookahead, std::function<void(int)> job)
    : count_(count), lookahead_(std::max(lookahead, 1)), job_(std::move(job)), done_(static_cast<size_t>(count), 0)
{
    // No more threads are started than there are jobs.
    threads_.start(std::min(workers, count), [this] { work(); });
}

OrderedWorkers::~OrderedWorkers() { threads_.stop(mutex_, startable_, stopping_); }

void OrderedWorkers::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Wakes to start a job inside the window, or to return once stopping or once every index
        // has been taken.
        startable_.wait(lock, [&] { return stopping_ || next_ >= count_ || next_ < waited_ + lookahead_; });
        if (stopping_ || next_ >= count_) return;
        const int i = next_++;
        lock.unlock();
        try {
            job_(i);
        } catch (...) {
            // Nothing may leave a worker; the job's result stays as it was.
        }
        lock.lock();
        // Set under the lock, so the predicate in wait cannot miss it.
        done_[static_cast<size_t>(i)] = 1;
        if (i == awaited_) finished_.notify_one();  // only the caller waits, for one job
    }
}

void OrderedWorkers::wait(int i)
{
    if (threads_.count() == 0) {
        job_(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a higher index widens the window, so the window never shrinks.
    if (i + 1 > waited_) {
        waited_ = i + 1;
        startable_.notify_all();
    }
    awaited_ = i;
    finished_.wait(lock, [&] { return done_[static_cast<size_t>(i)] != 0; });
    // Reset so that later finishes do not notify a caller that is no longer waiting.
    awaited_ = -1;
}
