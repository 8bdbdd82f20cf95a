#include "text_file.h"

#include <algorithm>
#include <system_error>

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

void TextBuffer::makeRoom(size_t n)
{
    if (!toFile_) {
        buffer_.resize(std::max({buffer_.size() * 2, used_ + n, size_t(4096)}));
        return;
    }
    // A file's buffer hands its bytes over (they are dropped when the file did not open).
    if (sink_ && used_ > 0) std::fwrite(buffer_.data(), 1, used_, sink_);
    used_ = 0;
    if (n > buffer_.size()) buffer_.resize(n);
}

TextFileOut::TextFileOut(const std::string& path)
{
    toFile_ = true;
    sink_ = std::fopen(path.c_str(), "w");
    buffer_.resize(kBufferSize);
}

TextFileOut::~TextFileOut()
{
    makeRoom(0);
    if (sink_) std::fclose(sink_);
}

void TextFileOut::append(const TextBuffer& chunk)
{
    if (!sink_) return;
    makeRoom(0);
    std::fwrite(chunk.data(), 1, chunk.size(), sink_);
}

void TextFileOut::ChunkWriter::start(const std::vector<TextBuffer>& chunks, int count)
{
    auto write = [this, &chunks, count] {
        for (int b = 0; b < count; ++b) file_.append(chunks[size_t(b)]);
    };
    try {
        thread_ = std::thread(write);
    } catch (const std::system_error&) {
        write();
    }
}

void TextFileOut::ChunkWriter::finish()
{
    if (thread_.joinable()) thread_.join();
}
