// Waiting for a condition outside the test (a server, a child process, a
// window) instead of sleeping a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls cond every few milliseconds until it holds or the time runs out.
inline bool waitUntil(const std::function<bool()>& cond, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}
