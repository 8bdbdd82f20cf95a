// Counting what the program prints on standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "value_tree.h"

class StdoutCountingBuffer;

// Counts the bytes written to std::cout while it lives, passing them on.
class StdoutMeter {
public:
    StdoutMeter();
    ~StdoutMeter();
    StdoutMeter(const StdoutMeter&) = delete;
    StdoutMeter& operator=(const StdoutMeter&) = delete;

    uint64_t bytes() const;

private:
    std::unique_ptr<StdoutCountingBuffer> counter_;
    std::streambuf* previous_;
};

// The bytes tree.dump(prefix) prints, counted without printing them.
uint64_t dumpedBytes(const varRef& tree, const std::string& prefix);
