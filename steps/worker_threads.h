// Threads that each run a loop until stopped: stopping sets the loop's flag
// under its mutex, wakes every thread and joins them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    template <class Loop> void start(int count, Loop loop)
    {
        for (int i = 0; i < count; ++i) threads_.emplace_back(loop);
    }

    void stop(std::mutex& mutex, std::condition_variable& wake, bool& stopFlag)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopFlag = true;
        }
        wake.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    int count() const { return static_cast<int>(threads_.size()); }

private:
    std::vector<std::thread> threads_;
};
