/*
 * Caps the bytes that every `HeaderShare` in the process holds at once, using one pool guarded by
 * a mutex. `take` blocks on the condition variable until its share fits. `release` returns the
 * share and wakes all waiters.
 */
#include "header_allowance.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {
struct Pool {
    std::mutex mutex;
    std::condition_variable freed;
    uint64_t used = 0;
};

Pool& pool()
{
    static Pool p;
    return p;
}
}  // namespace

void HeaderShare::take(uint64_t bytes)
{
    // A holder that takes again first drops its old share, so it never waits on its own bytes.
    release();
    // Clamping lets a request larger than the cap succeed once the pool is empty, rather than
    // waiting forever.
    bytes = std::min(bytes, kHeaderBytesInFlight);
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    p.freed.wait(lock, [&] { return p.used + bytes <= kHeaderBytesInFlight; });
    p.used += bytes;
    held_ = bytes;
}

void HeaderShare::release()
{
    if (held_ == 0) return;
    Pool& p = pool();
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        p.used -= held_;
    }
    held_ = 0;
    p.freed.notify_all();
}

uint64_t headerBytesInFlight()
{
    Pool& p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    return p.used;
}
