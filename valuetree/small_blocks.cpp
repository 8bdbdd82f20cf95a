// The pools of fixed-size blocks behind holders, values, scalar payloads and
// namespace nodes.
#include <pthread.h>

#include <mutex>
#include <new>
#include <vector>

#include "value_tree.h"

#ifndef VALUE_BLOCKS_FROM_HEAP

namespace {

struct FreeBlock {
    FreeBlock* next;
};

constexpr size_t kSlabBytes = 64 * 1024;
constexpr size_t kMoveBlocks = 256;  // taken from or given to the shared pool at once
constexpr size_t kLocalBlocks = 4 * kMoveBlocks;

// Each thread keeps a list of its own, so threads that make values together
// meet at the shared pool only once in kMoveBlocks blocks. Plain data, so
// that it stays usable after the thread's other locals are destroyed.
struct LocalBlocks {
    FreeBlock* head = nullptr;
    size_t count = 0;
    bool ended = false;  // the thread gave its list back: frees go to the shared pool
};

// Blocks of one size: those shared by all threads (freed ones, then the rest
// of the newest slab) and each thread's own list. Slabs are never given back.
template <size_t Bytes> class BlockPool {
public:
    static void* alloc()
    {
        LocalBlocks& l = local;
        if (!l.head) refill(l);
        FreeBlock* b = l.head;
        l.head = b->next;
        --l.count;
        return b;
    }

    static void free(void* block)
    {
        if (!block) return;
        LocalBlocks& l = local;
        FreeBlock* b = static_cast<FreeBlock*>(block);
        b->next = l.head;
        l.head = b;
        ++l.count;
        if (l.ended)
            giveBack(l, l.count);
        else if (l.count > kLocalBlocks)
            giveBack(l, kLocalBlocks - kMoveBlocks);
    }

    static void made() { shared(); }

private:
    struct Shared {
        Shared() { pthread_atfork(lock, unlock, unlock); }
        // A child forked while another thread held the pool gets it unlocked.
        static void lock() { shared().mutex.lock(); }
        static void unlock() { shared().mutex.unlock(); }

        std::mutex mutex;
        FreeBlock* free = nullptr;
        char* slab = nullptr;
        size_t slabLeft = 0;
        std::vector<char*> slabs;
    };

    // Gives the thread's list back to the shared pool when the thread ends.
    struct LocalReturn {
        ~LocalReturn()
        {
            giveBack(local, local.count);
            local.ended = true;
        }
    };

    // Made once and never destroyed: values are freed during static destruction too.
    static Shared& shared()
    {
        static Shared* const p = new Shared;
        return *p;
    }

    // Moves up to n blocks from the front of the thread's list to the shared pool.
    static void giveBack(LocalBlocks& l, size_t n)
    {
        if (!l.head) return;
        FreeBlock* last = l.head;
        size_t moved = 1;
        for (; moved < n && last->next; ++moved) last = last->next;
        FreeBlock* const first = l.head;
        l.head = last->next;
        l.count -= moved;
        Shared& p = shared();
        std::lock_guard<std::mutex> held(p.mutex);
        last->next = p.free;
        p.free = first;
    }

    // Fills the thread's empty list with kMoveBlocks blocks (one once the
    // thread gave its list back).
    static void refill(LocalBlocks& l)
    {
        if (!l.ended) (void)&localReturn;  // the list goes back when the thread ends
        const size_t wanted = l.ended ? 1 : kMoveBlocks;
        Shared& p = shared();
        std::lock_guard<std::mutex> held(p.mutex);
        while (l.count < wanted) {
            FreeBlock* b = p.free;
            if (b) {
                p.free = b->next;
            } else {
                if (p.slabLeft == 0) {
                    p.slabs.reserve(p.slabs.size() + 1);
                    p.slab = static_cast<char*>(::operator new(kSlabBytes));
                    p.slabs.push_back(p.slab);
                    p.slabLeft = kSlabBytes / Bytes;
                }
                --p.slabLeft;
                b = reinterpret_cast<FreeBlock*>(p.slab + p.slabLeft * Bytes);
            }
            b->next = l.head;
            l.head = b;
            ++l.count;
        }
    }

    static thread_local LocalBlocks local;
    static thread_local LocalReturn localReturn;
};

template <size_t Bytes> thread_local LocalBlocks BlockPool<Bytes>::local;
template <size_t Bytes> thread_local typename BlockPool<Bytes>::LocalReturn BlockPool<Bytes>::localReturn;

// The shared pools exist before main: a fork while another thread is still
// making one would leave the child waiting on its guard for ever.
const bool kPoolsMade = (BlockPool<kSmallBlockBytes>::made(), BlockPool<kNodeBlockBytes>::made(), true);

}  // namespace

void* smallBlockAlloc() { return BlockPool<kSmallBlockBytes>::alloc(); }
void smallBlockFree(void* block) { BlockPool<kSmallBlockBytes>::free(block); }
void* nodeBlockAlloc() { return BlockPool<kNodeBlockBytes>::alloc(); }
void nodeBlockFree(void* block) { BlockPool<kNodeBlockBytes>::free(block); }

#else  // every block from the heap, where the sanitizers watch it

void* smallBlockAlloc() { return ::operator new(kSmallBlockBytes); }
void smallBlockFree(void* block) { ::operator delete(block); }
void* nodeBlockAlloc() { return ::operator new(kNodeBlockBytes); }
void nodeBlockFree(void* block) { ::operator delete(block); }

#endif
