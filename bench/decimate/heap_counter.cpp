/*
 * Replaces the plain and array forms of operator new and delete so that each allocation goes
 * through malloc and adds its usable size to a live count. A peak is raised by compare-and-swap,
 * and the benchmark reads and resets both around each phase.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void* counted(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    // Usable size, not n, is counted so the amount added matches what uncounted subtracts for the
    // same pointer.
    const size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t high = peak.load();
    // A failed exchange reloads high; the loop ends once peak is at least now.
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
    return p;
}

void uncounted(void* p)
{
    if (!p) return;
    live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

size_t heapLiveBytes() { return live.load(); }
size_t heapPeakBytes() { return peak.load(); }
void heapPeakReset() { peak.store(live.load()); }

void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }
