// libFuzzer target: arbitrary bytes through the value-tree block reader,
// once on a stream that knows its length and once on one that does not.
#include "memory_bio.h"
#include "value_tree.h"

#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <vector>

namespace {
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// The reader and writer print "error" lines for unknown declared types.
struct QuietStdout {
    NullBuffer sink;
    std::streambuf* saved;
    QuietStdout() : saved(std::cout.rdbuf(&sink)) {}
    ~QuietStdout() { std::cout.rdbuf(saved); }
};

std::vector<uint8_t> written(const varRef& r)
{
    MemoryBIO out;
    r.write(out);
    return out.bytes();
}
}  // namespace

// Reads blocks until one throws; every block read must size, dump and write
// back consistently. Returns the written form of each block.
std::vector<std::vector<uint8_t>> readAll(MemoryBIO& in)
{
    std::vector<std::vector<uint8_t>> blocks;
    for (;;) {
        varRef block;
        try {
            block.read(in);
        } catch (const char*) {
            break;
        }
        block.dump("fuzz::");
        std::vector<uint8_t> bytes = written(block);
        if (bytes.size() != block.calcStoreSize()) std::abort();
        MemoryBIO again(bytes);
        varRef back;
        back.read(again);
        if (again.remaining() != 0 || written(back) != bytes) std::abort();
        blocks.push_back(std::move(bytes));
    }
    return blocks;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietStdout quiet;
    MemoryBIO sized(data, size);
    const auto fromSized = readAll(sized);
    // A stream that hides its length (as a socket does) must read the same blocks.
    MemoryBIO unsized(std::vector<uint8_t>(data, data + size), false);
    if (readAll(unsized) != fromSized) std::abort();
    return 0;
}
