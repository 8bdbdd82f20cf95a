// The binary block form: exact bytes, both byte orders, sizes and round trips.
#include "block_bytes.h"
#include "memory_bio.h"
#include "test_support.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serialises r into a fresh in-memory stream in this machine's write order and returns the bytes.
std::vector<uint8_t> written(const varRef& r)
{
    MemoryBIO out;
    r.write(out);
    return out.bytes();
}

// Parses one block from the bytes. A read error escapes as the thrown const char*.
varRef readBlock(const std::vector<uint8_t>& bytes)
{
    MemoryBIO in(bytes);
    varRef r;
    r.read(in);
    return r;
}

TEST(BlockBytes, ExamplesFromALittleEndianWriter)
{
    varRef empty = newNs();
    // An empty namespace is only the 16-byte head.
    EXPECT_EQ(written(empty), bytesFromHex("10 00 00 00 00 00 00 00 0b 00 00 00 00 00 00 00"));

    varRef one = newNs();
    one.add("a", 5);
    // 30 bytes: the 16-byte head, the 10-byte header for key "a" (a 4-byte length, "a" and its
    // zero, a 4-byte type), and a 4-byte int payload.
    const auto block30 = bytesFromHex(
        "1e 00 00 00 00 00 00 00, 0b 00 00 00, 01 00 00 00, 02 00 00 00, 61 00, 05 00 00 00, 05 00 00 00");
    EXPECT_EQ(written(one), block30);
    EXPECT_EQ(one.calcStoreSize(), 30u);

    varRef text = newNs();
    text.add("t", std::string());
    // An empty text still stores a length of 1 and one zero byte, so this block is one byte longer
    // than the int block.
    const auto block31 = written(text);
    ASSERT_EQ(block31.size(), 31u);
    EXPECT_EQ(std::vector<uint8_t>(block31.end() - 5, block31.end()), bytesFromHex("01 00 00 00 00"));

    const cArray floats(tFloat, 3, 2, 1);
    MemoryBIO arrayOut;
    floats.write(arrayOut);
    // Five 32-bit head fields (20 bytes) plus 3*2*1 floats of 4 bytes (24 bytes) make 44.
    EXPECT_EQ(arrayOut.bytes().size(), 44u);
    EXPECT_EQ(floats.calcStoreSize(), 44u);
    EXPECT_EQ(std::vector<uint8_t>(arrayOut.bytes().begin(), arrayOut.bytes().begin() + 20),
              bytesFromHex("0c 00 00 00 03 00 00 00 02 00 00 00 01 00 00 00 08 00 00 00"));
}

TEST(BlockBytes, KeysAreWrittenInKeyOrder)
{
    varRef r = newNs();
    r.add("b", 2);
    r.add("a", 1);
    // Keys added as b then a are written as a then b. Each one-character key header is 1 + 9
    // bytes, and the two int payloads add 8, for 44 in total.
    const auto expected = Bytes()
                              .u64(16 + 2 * (1 + 9) + 8)
                              .u32(11)
                              .u32(2)
                              .key("a", tInt)
                              .key("b", tInt)
                              .u32(1)
                              .u32(2)
                              .out;
    EXPECT_EQ(written(r), expected);
}

TEST(BlockBytes, BigEndianBlockReadsToTheSameTree)
{
    // The same one-key block with every field big-endian. The reader accepts either order, and
    // writing the result gives the same bytes as a tree built directly.
    const auto be = bytesFromHex(
        "00 00 00 00 00 00 00 1e, 00 00 00 0b, 00 00 00 01, 00 00 00 02, 61 00, 00 00 00 05, 00 00 00 05");
    varRef r = readBlock(be);
    EXPECT_EQ(r["a"].rInt(), 5);
    varRef le = newNs();
    le.add("a", 5);
    EXPECT_EQ(written(r), written(le));
}

// One block with every payload kind, in either byte order; nested blocks may
// use their own order.
std::vector<uint8_t> everyKindBlock(bool big, bool nestedBig)
{
    // The nested namespace, both arrays and the list are each built in their own order, so the
    // reader has to follow each block's own order.
    Bytes nested(nestedBig);
    // A nested namespace {x: 77}, with a size field of 0.
    nested.u64(0).u32(11).u32(1).key("x", tInt).u32(77);
    Bytes array(nestedBig);
    array.u32(12).u32(2).u32(1).u32(1).u32(tFloat).f32(1.5f).f32(-2.0f);
    Bytes bytesArray(nestedBig);
    bytesArray.u32(12).u32(3).u32(1).u32(1).u32(tUchar).u8(1).u8(2).u8(3);
    Bytes list(nestedBig);
    // List payload: tag 13, count 2, then two copies of the nested block.
    list.u32(13).u32(2).add(nested.out).add(nested.out);

    Bytes b(big);
    // Thirteen entries. The keys are listed sorted, and the payloads follow in the same order:
    // arr, bytes, c, d, f, h, i, list, ns, s, str, u, us.
    b.u64(0).u32(11).u32(13);
    b.key("arr", tArray).key("bytes", tArray).key("c", tChar).key("d", tDouble).key("f", tFloat);
    b.key("h", tHalf).key("i", tInt).key("list", tNameSpaceArray).key("ns", tNameSpace).key("s", tShort);
    b.key("str", tString).key("u", tUint).key("us", tUshort);
    // The half payload is the pattern the test expects to read back as 1.0. Negative numbers are
    // stored as their unsigned two's-complement bits.
    b.add(array.out).add(bytesArray.out).u8('Q').f64(-0.125).f32(3.25f).u16(0x3c00).u32(uint32_t(-42));
    b.add(list.out).add(nested.out).u16(uint16_t(-7)).text("hello").u32(4000000000u).u16(65000);
    return b.out;
}

TEST(BlockBytes, EveryPayloadKindInEveryByteOrderCombination)
{
    for (const bool big : {false, true}) {
        for (const bool nestedBig : {false, true}) {
            SCOPED_TRACE(testing::Message() << "outer big " << big << ", nested big " << nestedBig);
            const varRef r = readBlock(everyKindBlock(big, nestedBig));
            EXPECT_EQ(r["c"].rChar(), 'Q');
            EXPECT_EQ(r["d"].rDouble(), -0.125);
            EXPECT_EQ(r["f"].rFloat(), 3.25f);
            EXPECT_EQ(float(r["h"].rHalf()), 1.0f);
            EXPECT_EQ(r["i"].rInt(), -42);
            EXPECT_EQ(r["s"].rShort(), -7);
            EXPECT_EQ(r["str"].rString(), "hello");
            EXPECT_EQ(r["u"].rUint(), 4000000000u);
            EXPECT_EQ(r["us"].rUshort(), 65000);
            EXPECT_EQ(r["ns"]["x"].rInt(), 77);
            ASSERT_EQ(r["list"].rNsa().size(), 2);
            EXPECT_EQ(r["list"][1]["x"].rInt(), 77);
            const cArray& a = r["arr"].rCa();
            EXPECT_EQ(a.width, 2);
            EXPECT_EQ(a.elemType, int(tFloat));
            EXPECT_EQ(a.ptr<float>()[0], 1.5f);
            EXPECT_EQ(a.ptr<float>()[1], -2.0f);
            const cArray& u8 = r["bytes"].rCa();
            EXPECT_EQ(std::vector<uint8_t>(u8.data, u8.data + 3), (std::vector<uint8_t>{1, 2, 3}));
            // Array data must start on a 32-byte boundary.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data) % 32, 0u);

            // Written back in this machine's order, it reads to the same bytes again.
            const auto native = written(r);
            // The size calcStoreSize predicts is the size actually written.
            EXPECT_EQ(native.size(), r.calcStoreSize());
            EXPECT_EQ(written(readBlock(native)), native);
            // All four byte-order combinations read to trees that write identical bytes.
            EXPECT_EQ(native, written(readBlock(everyKindBlock(false, false))));
        }
    }
}

TEST(BlockBytes, TextsUpTo4094CharactersRoundTrip)
{
    // Lengths 0, 1 and 4094. 4094 characters store a length of 4095 including the zero, whereas
    // the bad-input tests reject a text length of 4096.
    for (const size_t n : {size_t(0), size_t(1), size_t(4094)}) {
        varRef r = newNs();
        // The key's length follows n so that long keys are covered too. The empty case still uses
        // the one-character key "k".
        const std::string key(n == 0 ? 1 : n, 'k');
        r.add(key.c_str(), std::string(n, 'v'));
        const varRef back = readBlock(written(r));
        EXPECT_EQ(back[key.c_str()].rString(), std::string(n, 'v')) << n;
    }
}

TEST(BlockBytes, TextEndsAtItsFirstZeroByte)
{
    // The length of 4 covers 'a', 0, 'b', 0, but the value stops at the first zero.
    const auto block = Bytes().u64(0).u32(11).u32(1).key("t", tString).u32(4).u8('a').u8(0).u8('b').u8(0).out;
    EXPECT_EQ(readBlock(block)["t"].rString(), "a");
}

TEST(BlockBytes, SwappedArraysReverseEachElement)
{
    const struct {
        unsigned type;
        std::vector<uint8_t> bigEndianData;
        std::vector<uint8_t> expectedInMemory;
    } cases[] = {
        {tFloat, {0x3f, 0x80, 0x00, 0x00}, {0x00, 0x00, 0x80, 0x3f}},
        {tUchar, {0x01, 0x02, 0x03, 0x04}, {0x01, 0x02, 0x03, 0x04}},
        {tShort, {0x01, 0x02, 0x03, 0x04}, {0x02, 0x01, 0x04, 0x03}},
        {tDouble, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        // The element count comes from the data bytes divided by the element size: 4 bytes of
        // tShort are 2 elements.
        const int count = static_cast<int>(c.bigEndianData.size()) / varElemSize[c.type];
        const auto block = Bytes(true).u32(12).u32(count).u32(1).u32(1).u32(c.type).add(c.bigEndianData).out;
        MemoryBIO in(block);
        cArray a;
        a.read(in);
        ASSERT_NE(a.data, nullptr) << c.type;
        // In memory each element's bytes are reversed: one-byte elements stay put and shorts swap
        // in pairs. The expected bytes assume a little-endian machine.
        EXPECT_EQ(std::vector<uint8_t>(a.data, a.data + a.byteSize()), c.expectedInMemory) << c.type;
    }
}

TEST(BlockBytes, UnknownDeclaredTypesSkipNoBytes)
{
    // "a" declared 14 has no payload; "b"'s payload follows directly.
    const auto block = Bytes().u64(0).u32(11).u32(2).key("a", 14).key("b", tInt).u32(9).out;
    // The reader prints "error" for the unknown type.
    CaptureCout cout;
    const varRef r = readBlock(block);
    EXPECT_EQ(cout.text(), "error\n");
    // The entry "a" holds no value.
    EXPECT_FALSE(r["a"].isSet());
    EXPECT_EQ(r["b"].rInt(), 9);

    // Writing it again prints the same line and skips the same payload.
    const auto again = written(r);
    // The writer prints the line again and writes no payload for "a", so the written size still
    // matches calcStoreSize.
    EXPECT_EQ(cout.text(), "error\nerror\n");
    EXPECT_EQ(again.size(), r.calcStoreSize());
    EXPECT_EQ(readBlock(again)["b"].rInt(), 9);
}

TEST(BlockWriter, ValueOfAnotherTypeThanDeclaredThrows)
{
    varRef r = newNs();
    r.add("k", 1);
    // Replacing the value changes its type but not the type the namespace declared for "k", so
    // writing finds a float where it expects an int.
    r["k"].create(tFloat);  // the declared type stays tInt
    EXPECT_EQ(thrownText([&] { written(r); }), "varitype::getv() type error!");

    const varRef unset;
    MemoryBIO out;
    // A handle that was never created cannot be written, and nothing reaches the stream before the
    // throw.
    EXPECT_EQ(thrownText([&] { unset.write(out); }), "MustBe pnt ");
    EXPECT_TRUE(out.bytes().empty());

    cNameSpaceArray list;
    varRef number;
    number.create(tInt);
    list.push_back(number);
    // A list element that is an int rather than a namespace already fails when the list is sized.
    EXPECT_EQ(thrownText([&] { list.calcStoreSize(); }), "varitype::getv() type error!");
}

TEST(BlockReader, DuplicateKeyIsReported)
{
    const auto block = Bytes().u64(0).u32(11).u32(2).key("x", tInt).key("x", tInt).u32(1).u32(2).out;
    MemoryBIO in(block);
    varRef r;
    // Two entries with the same key fail the read, and the key appears in the error text.
    EXPECT_EQ(thrownText([&] { r.read(in); }), "[x] already found");
}

TEST(BlockReader, ReadingIntoASharedHandleLeavesTheOldValueToItsSharers)
{
    varRef r = newNs();
    r.add("old", 1);
    const varRef keeper = r;
    MemoryBIO in(bytesFromHex("10 00 00 00 00 00 00 00 0b 00 00 00 00 00 00 00"));
    // Reading gives r a new value, so keeper still shares the old namespace that holds "old".
    r.read(in);
    EXPECT_FALSE(r.exists("old"));
    EXPECT_TRUE(keeper.exists("old"));
}

TEST(BlockReader, BlocksBackToBackThenReadError)
{
    varRef first = newNs();
    first.add("n", 1);
    varRef second = newNs();
    second.add("s", std::string("two"));
    MemoryBIO stream;
    first.write(stream);
    second.write(stream);

    MemoryBIO in(stream.bytes());
    varRef r;
    // Each read consumes exactly one block, so the second read starts at the second block.
    r.read(in);
    EXPECT_EQ(r["n"].rInt(), 1);
    r.read(in);
    EXPECT_EQ(r["s"].rString(), "two");
    // At the end of the stream the read fails and leaves r as an empty namespace.
    EXPECT_EQ(thrownText([&] { r.read(in); }), "Read Error");
    EXPECT_EQ(r.rNs().size(), 0u);
}

}  // namespace
