// A growing sequence of plain values kept in blocks mapped straight from the
// system: appending never moves stored values, and draining it from the front
// hands each block back as soon as it has been read, so a copy made while
// draining never holds the data twice.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

template <class T> class ChunkedQueue {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    static constexpr size_t kBlockBytes = size_t(1) << 20;
    static constexpr size_t kPerBlock = kBlockBytes / sizeof(T);

    ChunkedQueue() = default;
    ChunkedQueue(const ChunkedQueue&) = delete;
    ChunkedQueue& operator=(const ChunkedQueue&) = delete;
    ~ChunkedQueue() { clear(); }

    void push_back(const T& value)
    {
        if (blocks_.empty() || tailFill_ == kPerBlock) addBlock();
        blocks_.back()[tailFill_++] = value;
        ++count_;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    void clear()
    {
        for (T* block : blocks_) munmap(block, kBlockBytes);
        blocks_.clear();
        count_ = 0;
        tailFill_ = 0;
    }

    // Calls visit(value) for every value from the front, releasing each block
    // once it has been read; the queue is empty afterwards.
    template <class Visit> void drain(Visit visit)
    {
        for (size_t b = 0; b < blocks_.size(); ++b) {
            const size_t n = b + 1 == blocks_.size() ? tailFill_ : kPerBlock;
            for (size_t i = 0; i < n; ++i) visit(blocks_[b][i]);
            munmap(blocks_[b], kBlockBytes);
            blocks_[b] = nullptr;
        }
        blocks_.clear();
        count_ = 0;
        tailFill_ = 0;
    }

private:
    void addBlock()
    {
        void* p = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        try {
            blocks_.push_back(static_cast<T*>(p));
        } catch (...) {
            munmap(p, kBlockBytes);
            throw;
        }
        tailFill_ = 0;
    }

    std::vector<T*> blocks_;
    size_t count_ = 0;
    size_t tailFill_ = 0;
};
