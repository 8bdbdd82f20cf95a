// Text output of the writers: a buffer that formats numbers and grows in
// memory, and the file that is written from it, opened with truncation, flushed
// and closed when it goes out of scope (also while an exception passes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "number_text.h"
#include "parallel_bands.h"

class TextBuffer {
public:
    TextBuffer() = default;

    void text(const char* s) { bytes(s, std::strlen(s)); }
    void bytes(const char* s, size_t n)
    {
        char* p = room(n);
        std::memcpy(p, s, n);
        used_ += n;
    }
    void put(char c) { *room(1) = c; ++used_; }
    void number(double v) { used_ = appendGeneral(room(32), v) - buffer_.data(); }
    void integer(int64_t v) { used_ = appendDecimal(room(24), v) - buffer_.data(); }

    const char* data() const { return buffer_.data(); }
    size_t size() const { return used_; }
    void clear() { used_ = 0; }

protected:
    // Space for n more bytes at the end of the buffer: a file's buffer is
    // written out first, an in-memory one grows.
    char* room(size_t n)
    {
        if (used_ + n > buffer_.size()) makeRoom(n);
        return buffer_.data() + used_;
    }
    void makeRoom(size_t n);

    std::vector<char> buffer_;
    size_t used_ = 0;
    bool toFile_ = false;
    std::FILE* sink_ = nullptr;
};

class TextFileOut : public TextBuffer {
public:
    explicit TextFileOut(const std::string& path);
    ~TextFileOut();
    TextFileOut(const TextFileOut&) = delete;
    TextFileOut& operator=(const TextFileOut&) = delete;

    // False when the file could not be opened; writes are then dropped.
    bool isOpen() const { return sink_ != nullptr; }

    // Appends row(buffer, i) for i = 0 .. count - 1 in order. Large counts are
    // formatted in batches of chunks on several threads (threads: 0 takes the
    // machine's cores) and written chunk by chunk: the bytes are the same.
    template <class Row> void rows(int count, int threads, Row row);

private:
    void append(const TextBuffer& chunk);
};

template <class Row> void TextFileOut::rows(int count, int threads, Row row)
{
    constexpr int kChunkRows = 1 << 14;
    constexpr int kChunksPerThread = 4;
    threads = meshThreadCount(threads);
    if (threads == 1 || count < 2 * kChunkRows) {
        for (int i = 0; i < count; ++i) row(static_cast<TextBuffer&>(*this), i);
        return;
    }
    const int chunkCount = (count + kChunkRows - 1) / kChunkRows;
    std::vector<TextBuffer> chunks(size_t(threads) * kChunksPerThread);
    for (int first = 0; first < chunkCount; first += static_cast<int>(chunks.size())) {
        const int batch = std::min(static_cast<int>(chunks.size()), chunkCount - first);
        runBands(threads, batch, [&](int b) {
            TextBuffer& chunk = chunks[size_t(b)];
            chunk.clear();
            const int begin = (first + b) * kChunkRows;
            const int end = std::min(count, begin + kChunkRows);
            for (int i = begin; i < end; ++i) row(chunk, i);
        });
        for (int b = 0; b < batch; ++b) append(chunks[size_t(b)]);
    }
}
