/*
 * Writes text through a fixed-size buffer into a WholeFileWriter, and formats chunks of rows on
 * helper threads while the calling thread appends the finished chunks strictly in order of k, so
 * the bytes match a serial run. A ring of 4 × threads slots bounds memory: a helper may fill a
 * slot only after the chunk that used it before has been written.
 */
#include "text_file.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

void TextBuffer::makeRoom(size_t n)
{
    if (!sink_) {
        // An in-memory buffer at least doubles and never goes below 4096 bytes or used_ + n: 4096
        // bytes used and 100 more wanted gives 8192.
        buffer_.resize(std::max({buffer_.size() * 2, used_ + n, size_t(4096)}));
        return;
    }
    // A file's buffer hands its bytes over (the file drops them after a failure).
    if (used_ > 0) sink_->write(buffer_.data(), used_);
    used_ = 0;
    if (n > buffer_.size()) buffer_.resize(n);
}

TextFileOut::TextFileOut(const std::string& path) : file_(path)
{
    sink_ = &file_;
    buffer_.resize(kBufferSize);
}

bool TextFileOut::commit()
{
    makeRoom(0);
    return file_.commit();
}

void TextFileOut::append(const TextBuffer& chunk)
{
    makeRoom(0);
    file_.write(chunk.data(), chunk.size());
}

bool TextFileOut::formatInOrder(int chunks, int threads, const std::function<void(TextBuffer&, int)>& format)
{
    // Chunk k is formatted into slot k % slots once chunk k - slots is written.
    const int slots = 4 * threads;
    std::vector<TextBuffer> slot(static_cast<size_t>(slots));
    std::vector<int> ready(static_cast<size_t>(slots), -1);
    std::mutex mutex;
    std::condition_variable changed;
    int written = 0;
    bool failed = false;
    std::exception_ptr failure;
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k = next++; k < chunks; k = next++) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // With 8 slots, chunk 10 waits until written reaches 3, meaning chunk 2, the
                // slot's previous chunk, has been appended.
                changed.wait(lock, [&] { return failed || k - written < slots; });
                if (failed) return;
            }
            TextBuffer& chunk = slot[size_t(k % slots)];
            try {
                chunk.clear();
                format(chunk, k);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                // Only the first exception is kept; setting failed wakes every waiter so all of
                // them stop.
                if (!failed) failure = std::current_exception();
                failed = true;
                changed.notify_all();
                return;
            }
            std::lock_guard<std::mutex> lock(mutex);
            ready[size_t(k % slots)] = k;
            changed.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 0; i < threads - 1; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    // With no helper the calling thread would only wait, so false lets rows() format serially.
    if (helpers.empty()) return false;
    for (int k = 0; k < chunks; ++k) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return failed || ready[size_t(k % slots)] == k; });
            if (failed) break;
        }
        append(slot[size_t(k % slots)]);
        std::lock_guard<std::mutex> lock(mutex);
        written = k + 1;
        changed.notify_all();
    }
    for (std::thread& t : helpers) t.join();
    // Helpers are joined before the rethrow, so no thread still uses the local slots.
    if (failure) std::rethrow_exception(failure);
    return true;
}
