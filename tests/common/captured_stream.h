#pragma once

#include <ostream>
#include <sstream>
#include <string>

// Redirects a standard stream into a string for its lifetime.
class CapturedStream {
public:
    explicit CapturedStream(std::ostream& s) : stream_(s), old_(s.rdbuf(buffer_.rdbuf())) {}
    ~CapturedStream() { stream_.rdbuf(old_); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream buffer_;
    std::streambuf* old_;
};
