// libFuzzer target: arbitrary bytes through the value-tree block reader.
// Every block that reads must size, dump and write back consistently.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietStdout quiet;
    MemoryBIO in(data, size);
    std::vector<varRef> blocks;
    for (;;) {
        varRef block;
        try {
            block.read(in);
        } catch (const char*) {
            break;
        }
        blocks.push_back(block);
    }
    for (const varRef& block : blocks) {
        block.dump("fuzz::");
        const std::vector<uint8_t> bytes = written(block);
        if (bytes.size() != block.calcStoreSize()) std::abort();
        MemoryBIO again(bytes);
        varRef back;
        back.read(again);
        if (again.remaining() != 0 || written(back) != bytes) std::abort();
    }
    return 0;
}
