// The reader's trace lines and dumps go nowhere while it is measured.
#pragma once

#include <fstream>
#include <iostream>

class QuietOutput {
public:
    QuietOutput() : old_(std::cout.rdbuf(null_.rdbuf())) {}
    ~QuietOutput() { std::cout.rdbuf(old_); }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    std::ofstream null_{"/dev/null"};
    std::streambuf* old_;
};
