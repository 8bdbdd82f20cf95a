// The block reader on truncated, forged and hostile input: every case ends in
// a clear error without reading out of bounds or claiming huge memory.
#include "block_bytes.h"
#include "memory_bio.h"
#include "test_support.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Reads one block and returns the text of the const char* it throws, or "<read>" when the read
// succeeds. Passing sizeKnown false makes the stream's total length unknown to the reader.
std::string readError(const std::vector<uint8_t>& bytes, bool sizeKnown = true)
{
    MemoryBIO in(bytes, sizeKnown);
    varRef r;
    try {
        r.read(in);
    } catch (const char* text) {
        return text;
    }
    return "<read>";
}

// A namespace block head: an 8-byte size (0 here, which the reader accepts), tag 11, and the entry
// count.
Bytes header(uint32_t count)
{
    Bytes b;
    b.u64(0).u32(11).u32(count);
    return b;
}

// An array head: tag 12, then width, height, depth and element type, each written as 32 bits so
// that negative values can be forged.
Bytes arrayHeader(int32_t w, int32_t h, int32_t d, int32_t type)
{
    Bytes b;
    b.u32(12).u32(uint32_t(w)).u32(uint32_t(h)).u32(uint32_t(d)).u32(uint32_t(type));
    return b;
}

// A namespace with the single key "a" of type tArray, followed by the given array bytes as its
// payload.
std::vector<uint8_t> withArray(const Bytes& array)
{
    return header(1).key("a", tArray).add(array.out).out;
}

// Namespaces nested `levels` deep (the outermost counts as one).
std::vector<uint8_t> nested(int levels)
{
    // nested(1) is one empty namespace. Each further level wraps the previous block as the payload
    // of key "n".
    std::vector<uint8_t> inner = header(0).out;
    for (int i = 1; i < levels; ++i) inner = header(1).key("n", tNameSpace).add(inner).out;
    return inner;
}

// Where the list's tag lies in richBlock(): after the header, the four key
// headers and the "bp" block.
size_t richBlockListTagAt(const varRef& bp)
{
    // Keys are written sorted as bp, meshes, name, vert. Each key header is a 4-byte length, the
    // characters, a zero byte and a 4-byte type, which is the name length plus 9 bytes. bp's
    // payload comes first, so the meshes list's tag follows it directly.
    return 16 + (2 + 9) + (6 + 9) + (4 + 9) + (4 + 9) + bp.calcStoreSize();
}

std::vector<uint8_t> richBlock(size_t* listTagAt = nullptr)
{
    varRef r;
    r.create(tNameSpace);
    r.add("name", std::string("ROOT"));
    r.add("vert", cArray(tFloat, 3, 2, 1));
    cNameSpaceArray list;
    varRef element;
    element.create(tNameSpace);
    element.add("i", 3);
    element.add("d", 1.5);
    list.push_back(element);
    r.add("meshes", list);
    r.add("bp", element.rNs());
    // Taken before writing, from the same "bp" value the writer will store.
    if (listTagAt) *listTagAt = richBlockListTagAt(r["bp"]);
    MemoryBIO out;
    r.write(out);
    return out.bytes();
}

TEST(BadInput, EveryTruncationOfAValidBlockIsAReadError)
{
    size_t listTagAt = 0;
    const auto full = richBlock(&listTagAt);
    ASSERT_EQ(readError(full), "<read>");
    // The list's tag is 13, so a wrong offset fails here rather than later inside the loop.
    ASSERT_EQ(full[listTagAt], 13) << "the list's tag";
    // Every prefix, from empty up to one byte short of the full block, must fail. Each prefix is
    // tried with both a known and an unknown stream length.
    for (size_t n = 0; n < full.size(); ++n) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        // A list whose tag is cut off fails on its tag, with the list's own text.
        const bool inListTag = n >= listTagAt && n < listTagAt + 4;
        const char* expected = inListTag ? "read error" : "Read Error";
        EXPECT_EQ(readError(cut), expected) << "cut at " << n;
        EXPECT_EQ(readError(cut, false), expected) << "cut at " << n << ", size unknown";
    }
}

TEST(BadInput, ForgedHeadersAreRejected)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text;
    } cases[] = {
        {"garbage", bytesFromHex("de ad be ef de ad be ef de ad be ef 00 00 00 00"), "Read Error"},
        {"namespace tag 12", Bytes().u64(16).u32(12).u32(0).out, "Read Error"},
        {"array tag 11", withArray(Bytes().u32(11).u32(1).u32(1).u32(1).u32(tInt).u32(0)), "Read Error"},
        {"list tag 11", header(1).key("l", tNameSpaceArray).u32(11).u32(0).out, "read error"},
        {"list tag missing", header(1).key("l", tNameSpaceArray).out, "read error"},
        {"list tag cut short", header(1).key("l", tNameSpaceArray).u8(13).out, "read error"},
        {"array tag missing", header(1).key("a", tArray).out, "Read Error"},
        {"negative width", withArray(arrayHeader(-1, 1, 1, tInt)), "Read Error"},
        {"negative depth", withArray(arrayHeader(1, 1, -4, tInt)), "Read Error"},
        {"byte size past 2^31", withArray(arrayHeader(65536, 65536, 1, tFloat)), "Read Error"},
        {"byte size wraps to 0 in 32 bits", withArray(arrayHeader(65536, 65536, 1, tChar)), "Read Error"},
        {"element type 16", withArray(arrayHeader(1, 1, 1, 16)), "Read Error"},
        {"element type -1", withArray(arrayHeader(1, 1, 1, -1)), "Read Error"},
        {"array bigger than the data", withArray(arrayHeader(1000, 1, 1, tFloat).u32(0)), "Read Error"},
        {"text length 4096", header(1).key("t", tString).u32(4096).add(std::vector<uint8_t>(4096, 'x')).out,
         "Read Error"},
        {"text length 2^32-1", header(1).key("t", tString).u32(0xffffffffu).out, "Read Error"},
        {"key length 4096", header(1).u32(4096).add(std::vector<uint8_t>(4100, 'k')).out, "Read Error"},
        {"entry count 2^31-1", header(0x7fffffff).key("a", tInt).u32(1).out, "Read Error"},
        {"list count 2^31-1", header(1).key("l", tNameSpaceArray).u32(13).u32(0x7fffffff).add(header(0).out).out,
         "Read Error"},
        {"namespaces nested one deeper than the bound", nested(kMaxBlockDepth + 1), "Read Error"},
    };
    // Each forged block must fail with its own text, and the reader must never ask the stream for
    // more bytes than it holds. This means forged counts and sizes are checked against the input
    // before any bytes are requested.
    for (const auto& c : cases) {
        MemoryBIO in(c.bytes);
        varRef r;
        EXPECT_EQ(thrownText([&] { r.read(in); }), c.text) << c.what;
        EXPECT_LE(in.largestRequest(), c.bytes.size()) << c.what << ": asked for more than the stream holds";
    }
}

TEST(BadInput, LimitsThatStillRead)
{
    // The depth bound itself still reads; only one level deeper fails.
    EXPECT_EQ(readError(nested(kMaxBlockDepth)), "<read>");
    // A count of 2^32-5 read as signed is -5, which yields an empty namespace.
    EXPECT_EQ(readError(header(uint32_t(-5)).out), "<read>") << "a negative count means no entries";
    EXPECT_EQ(readError(header(1).key("t", tString).u32(0).out), "<read>") << "length 0 is an empty text";
    // Zero width gives an empty array, and tString elements carry no element bytes, so a 4x4x4
    // array needs no data.
    EXPECT_EQ(readError(withArray(arrayHeader(0, 7, 7, tDouble))), "<read>");
    EXPECT_EQ(readError(withArray(arrayHeader(4, 4, 4, tString))), "<read>") << "no element bytes";
}

TEST(BadInput, StreamOfUnknownLengthCannotClaimHugeBlocks)
{
    // About 2 GB announced, 4 bytes delivered: fails after at most one bounded chunk.
    EXPECT_EQ(readError(withArray(arrayHeader(0x1fffffff, 1, 1, tInt).u32(1)), false), "Read Error");
    // A forged count of 2^31-1 entries with only one entry's bytes also fails once the data runs
    // out.
    EXPECT_EQ(readError(header(0x7fffffff).key("a", tInt).u32(1).out, false), "Read Error");

    // A large block that really arrives is read whole.
    const int n = 5 << 20;  // 20 MB of ints, more than one chunk
    Bytes big = arrayHeader(n, 1, 1, tInt);
    for (int i = 0; i < n; ++i) big.u32(uint32_t(i));
    MemoryBIO in(big.out, false);
    cArray a;
    a.read(in);
    ASSERT_EQ(a.width, n);
    // The last element and one in the middle check that the data arrived whole and in order.
    EXPECT_EQ(a.ptr<int>()[n - 1], n - 1);
    EXPECT_EQ(a.ptr<int>()[12345], 12345);
}

TEST(BadInput, FailedArrayReadLeavesAConsistentEmptyArray)
{
    // Starts as a 4x4x1 int array so the test can see the failed read clear it.
    cArray a(tInt, 4, 4, 1);
    MemoryBIO in(arrayHeader(-1, 1, 1, tInt).out);
    EXPECT_THROW(a.read(in), const char*);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.byteSize(), 0);
    MemoryBIO out;
    a.write(out);
    // Even after clearing, the array writes exactly as many bytes as calcStoreSize reports.
    EXPECT_EQ(out.bytes().size(), a.calcStoreSize());
}

}  // namespace
