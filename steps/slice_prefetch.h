// Decodes the slices of a series on worker threads, a bounded number ahead of
// the one the caller takes next. The caller takes them in order on its own
// thread, so everything it reports keeps its order.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "slice_decoder.h"

// Worker threads for decoding: the cores but one (left to the caller), at most 8.
int sliceDecodeThreads();

class SlicePrefetch {
public:
    SlicePrefetch(std::vector<std::string> paths, int workers, int lookahead);
    ~SlicePrefetch();  // stops and joins the workers
    SlicePrefetch(const SlicePrefetch&) = delete;
    SlicePrefetch& operator=(const SlicePrefetch&) = delete;

    // Slice i, waiting for it; each i once, in increasing order.
    std::unique_ptr<DecodedSlice> take(int i);

private:
    void work();

    const std::vector<std::string> paths_;
    const int lookahead_;
    std::vector<std::unique_ptr<DecodedSlice>> results_;
    std::vector<char> ready_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int nextToDecode_ = 0;
    int taken_ = 0;  // slices handed to the caller
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
