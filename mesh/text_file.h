// Text output of the writers: a buffer that formats numbers and grows in
// memory, and the file that is written from it, opened with truncation, flushed
// and closed when it goes out of scope (also while an exception passes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <thread>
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
    // machine's cores) while the batch before is written: the bytes are the same.
    template <class Row> void rows(int count, int threads, Row row);

private:
    // Writes the chunks in order on a thread of its own until finish() or destruction.
    class ChunkWriter {
    public:
        explicit ChunkWriter(TextFileOut& file) : file_(file) {}
        ~ChunkWriter() { finish(); }
        ChunkWriter(const ChunkWriter&) = delete;
        ChunkWriter& operator=(const ChunkWriter&) = delete;
        void start(const std::vector<TextBuffer>& chunks, int count);
        void finish();

    private:
        TextFileOut& file_;
        std::thread thread_;
    };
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
    const int perBatch = threads * kChunksPerThread;
    std::vector<TextBuffer> batches[2] = {std::vector<TextBuffer>(size_t(perBatch)),
                                          std::vector<TextBuffer>(size_t(perBatch))};
    makeRoom(0);
    ChunkWriter writer(*this);
    for (int first = 0, k = 0; first < chunkCount; first += perBatch, k ^= 1) {
        std::vector<TextBuffer>& chunks = batches[k];
        const int batch = std::min(perBatch, chunkCount - first);
        runBands(threads, batch, [&](int b) {
            TextBuffer& chunk = chunks[size_t(b)];
            chunk.clear();
            const int begin = (first + b) * kChunkRows;
            const int end = std::min(count, begin + kChunkRows);
            for (int i = begin; i < end; ++i) row(chunk, i);
        });
        writer.finish();
        writer.start(chunks, batch);
    }
}
