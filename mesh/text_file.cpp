#include "text_file.h"

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

TextFileOut::TextFileOut(const std::string& path)
    : file_(std::fopen(path.c_str(), "w")), buffer_(kBufferSize)
{
}

TextFileOut::~TextFileOut()
{
    flush(0);
    if (file_) std::fclose(file_);
}

void TextFileOut::flush(size_t need)
{
    if (file_ && used_ > 0) std::fwrite(buffer_.data(), 1, used_, file_);
    used_ = 0;
    if (need > buffer_.size()) buffer_.resize(need);
}
