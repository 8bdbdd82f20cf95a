// Text output of the writers: a buffer that formats numbers and grows in
// memory, and the file that is written from it whole or not at all: commit()
// puts it in place, going out of scope without (an exception passing) drops it.
#pragma once

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string>
#include <functional>
#include <vector>

#include "number_text.h"
#include "parallel_bands.h"
#include "whole_file_writer.h"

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

    // Room for at most n bytes written through the returned pointer; commit(end)
    // keeps what was written up to end.
    char* reserve(size_t n) { return room(n); }
    void commit(char* end) { used_ = size_t(end - buffer_.data()); }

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
    WholeFileWriter* sink_ = nullptr;  // a file's buffer writes its bytes here
};

class TextFileOut : public TextBuffer {
public:
    explicit TextFileOut(const std::string& path);
    TextFileOut(const TextFileOut&) = delete;
    TextFileOut& operator=(const TextFileOut&) = delete;

    // True once a write failed (or the file could not be made); the reason is
    // on standard error and later writes are dropped.
    bool failed() const { return file_.failed(); }
    // Writes out the buffer and puts the file in place; true when it holds
    // every byte.
    bool commit();

    // Appends row(buffer, i) for i = 0 .. count - 1 in order. Large counts are
    // formatted chunk by chunk on several threads (threads: 0 takes the
    // machine's cores) while this thread writes the chunks in order: the bytes are
    // the same.
    template <class Row> void rows(int count, int threads, Row row);

private:
    // Calls format(chunk buffer, k) for k = 0 .. chunks - 1 on helper threads and
    // appends the buffers in order of k; false when no helper could be started.
    bool formatInOrder(int chunks, int threads, const std::function<void(TextBuffer&, int)>& format);
    void append(const TextBuffer& chunk);

    WholeFileWriter file_;
};

template <class Row> void TextFileOut::rows(int count, int threads, Row row)
{
    constexpr int kChunkRows = 1 << 14;
    threads = meshThreadCount(threads);
    if (threads > 1 && count >= 2 * kChunkRows) {
        const int chunks = (count + kChunkRows - 1) / kChunkRows;
        auto format = [&](TextBuffer& chunk, int k) {
            const int end = std::min(count, (k + 1) * kChunkRows);
            for (int i = k * kChunkRows; i < end; ++i) row(chunk, i);
        };
        if (formatInOrder(chunks, threads, format)) return;
    }
    for (int i = 0; i < count; ++i) row(static_cast<TextBuffer&>(*this), i);
}
