// Handles, values, typed access, aligned blocks and the shared error buffer.
#include "test_support.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Makes a fresh tInt value and sets it through the typed accessor, which returns a reference into
// the value; create alone would leave it at zero.
varRef intValue(int v)
{
    varRef r;
    r.create(tInt);
    r.rInt() = v;
    return r;
}

TEST(HandleSharing, WriteThroughOneHandleIsSeenByTheOther)
{
    varRef a = intValue(0);
    // Copying a handle shares the one value instead of duplicating it, so the write through b
    // shows in a and the count is 2.
    varRef b = a;
    b.rInt() = 7;
    EXPECT_EQ(a.rInt(), 7);
    EXPECT_EQ(a.useCount(), 2);

    b.create(tInt);  // rebinds b only
    EXPECT_EQ(b.rInt(), 0);
    // create gave b a new zeroed value and dropped b's share of the old one, so a keeps 7 and each
    // handle is now the only holder of its value.
    EXPECT_EQ(a.rInt(), 7);
    EXPECT_EQ(a.useCount(), 1);
    EXPECT_EQ(b.useCount(), 1);
}

TEST(HandleSharing, LastReleaseFreesTheValueAndItsChildren)
{
    varRef child = intValue(3);
    {
        varRef parent;
        parent.create(tNameSpace);
        parent.add("k", 0);
        // Storing child into the entry makes the namespace a second holder of child's value,
        // raising its count from 1 to 2.
        parent["k"] = child;
        EXPECT_EQ(child.useCount(), 2);
        {
            varRef second = parent;
            EXPECT_EQ(parent.useCount(), 2);
        }
        EXPECT_EQ(child.useCount(), 2) << "releasing one of two sharers must not free";
    }
    EXPECT_EQ(child.useCount(), 1) << "releasing the last sharer frees the namespace";
}

TEST(HandleSharing, AssignmentHandlesSelfUnsetAndOwnChild)
{
    varRef a = intValue(1);
    varRef& same = a;
    // Assigning a handle to itself must not release the value before taking it again; the count
    // stays 1 and the int survives.
    a = same;
    EXPECT_EQ(a.useCount(), 1);
    EXPECT_EQ(a.rInt(), 1);

    varRef unset;
    a = unset;
    EXPECT_FALSE(a.isSet());

    // Replacing a namespace handle by one of its own entries.
    varRef ns;
    ns.create(tNameSpace);
    ns.add("x", 9);
    // The entry has to be taken before the namespace is released, so the int outlives its parent
    // and ends with a single holder.
    ns = ns["x"];
    EXPECT_EQ(ns.rInt(), 9);
    EXPECT_EQ(ns.useCount(), 1);
}

TEST(HandleCreate, DefaultsOfEveryType)
{
    // Walks every type code from tChar to tNameSpaceArray; each create must give a set handle
    // reporting that type.
    for (unsigned t = tChar; t <= tNameSpaceArray; ++t) {
        varRef r;
        r.create(t);
        ASSERT_TRUE(r.isSet()) << t;
        EXPECT_EQ(r.type(), t);
    }
    varRef r;
    r.create(tHalf);
    EXPECT_EQ(r.rHalf().bits(), 0);
    r.create(tDouble);
    EXPECT_EQ(r.rDouble(), 0.0);
    // signbit rules out a default of -0.0, which would still compare equal to 0.0.
    EXPECT_FALSE(std::signbit(r.rDouble()));
    r.create(tString);
    EXPECT_EQ(r.rString(), "");
    r.create(tArray);
    EXPECT_EQ(r.rCa().byteSize(), 0);
    EXPECT_EQ(r.rCa().data, nullptr);
    EXPECT_EQ(r.rCa().elemType, int(tEmpty));
    r.create(tNameSpaceArray);
    EXPECT_EQ(r.rNsa().size(), 0);
}

TEST(HandleCreate, EmptyAndUnknownCodesChangeNothing)
{
    // create ignores tEmpty and codes above the last type: an unset handle stays unset and a set
    // one keeps its int 4.
    for (unsigned code : {unsigned(tEmpty), 14u, 15u, 99u}) {
        varRef unset;
        unset.create(code);
        EXPECT_FALSE(unset.isSet()) << code;

        varRef set = intValue(4);
        set.create(code);
        EXPECT_EQ(set.rInt(), 4) << code;
    }
}

TEST(TypedAccess, WrongTypeThrowsAndLeavesTheValue)
{
    // The accessors are listed in type-code order, so accessors[code - 1] belongs to code; the
    // indexing relies on tChar being 1.
    const std::function<void(const varRef&)> accessors[] = {
        [](const varRef& r) { r.rChar(); },   [](const varRef& r) { r.rUchar(); },
        [](const varRef& r) { r.rShort(); },  [](const varRef& r) { r.rUshort(); },
        [](const varRef& r) { r.rInt(); },    [](const varRef& r) { r.rUint(); },
        [](const varRef& r) { r.rHalf(); },   [](const varRef& r) { r.rFloat(); },
        [](const varRef& r) { r.rDouble(); }, [](const varRef& r) { r.rString(); },
        [](const varRef& r) { r.rNs(); },     [](const varRef& r) { r.rCa(); },
        [](const varRef& r) { r.rNsa(); },
    };
    for (unsigned valueType = tChar; valueType <= tNameSpaceArray; ++valueType) {
        varRef r;
        r.create(valueType);
        for (unsigned code = tChar; code <= tNameSpaceArray; ++code) {
            // Every accessor is tried on every type, and only the matching one may return without
            // throwing.
            const std::string got = thrownText([&] { accessors[code - 1](r); });
            if (code == valueType)
                EXPECT_EQ(got, "<nothing thrown>") << code;
            else
                EXPECT_EQ(got, "varitype::getv() type error!") << "accessor " << code << " on " << valueType;
        }
        // A failed access must neither change nor clear the value.
        EXPECT_EQ(r.type(), valueType);
    }
}

TEST(TypedAccess, UnsetHandleThrowsTheTypeError)
{
    const varRef unset;
    EXPECT_EQ(thrownText([&] { unset.rInt(); }), "varitype::getv() type error!");
    EXPECT_EQ(thrownText([&] { unset.rNs(); }), "varitype::getv() type error!");
}

TEST(ValueCopy, NamespaceCopySharesEntriesButNotKeys)
{
    varRef source;
    source.create(tNameSpace);
    source.add("n", 1);
    // Copies the varitype itself, not the handle: the copy gets its own key table but holds the
    // same entry handles, so a new key stays out of source while a write to n shows there.
    varRef copy(new varitype(*source.value()));

    copy.add("extra", 2);
    EXPECT_FALSE(source.exists("extra"));
    copy["n"].rInt() = 5;
    EXPECT_EQ(source["n"].rInt(), 5);
}

TEST(ValueCopy, ArrayAndTextCopiesAreIndependent)
{
    // A 2x1x1 int block; copying the varitype copies the block, so 8 in element 1 of the copy
    // leaves the source's 0.
    varitype array(cArray(tInt, 2, 1, 1));
    varitype arrayCopy(array);
    static_cast<cArray*>(arrayCopy.data)->ptr<int>()[1] = 8;
    EXPECT_EQ(static_cast<cArray*>(array.data)->ptr<int>()[1], 0);

    varitype text(std::string("abc"));
    varitype other;
    other = text;
    static_cast<std::string*>(other.data)->append("d");
    EXPECT_EQ(*static_cast<std::string*>(text.data), "abc");

    other = other;  // self-assignment keeps the value
    EXPECT_EQ(*static_cast<std::string*>(other.data), "abcd");
}

TEST(ValueCopy, ClearLeavesEmptyWithoutPayload)
{
    varitype text(std::string("abc"));
    // clear frees the string and leaves tEmpty with null data; copying an empty value likewise
    // allocates nothing.
    text.clear();
    EXPECT_EQ(text.type, unsigned(tEmpty));
    EXPECT_EQ(text.data, nullptr);

    varitype empty;
    varitype copy(empty);
    EXPECT_EQ(copy.type, unsigned(tEmpty));
    EXPECT_EQ(copy.data, nullptr);
}

TEST(ValueCopy, AssigningAValueFromInsideItsOwnPayload)
{
    // The namespace's entry "k" is only held by the namespace being replaced.
    varRef r;
    r.create(tNameSpace);
    r.add("k", std::string("inner"));
    varitype* outer = r.value();
    *outer = *r["k"].value();
    // The namespace is the entry's last holder, so the string must be copied out before the
    // namespace payload is freed.
    ASSERT_EQ(outer->type, unsigned(tString));
    EXPECT_EQ(r.rString(), "inner");

    varitype list{cNameSpaceArray()};
    varRef element;
    element.create(tNameSpace);
    element.add("v", 3);
    static_cast<cNameSpaceArray*>(list.data)->push_back(element);
    // Dropping element leaves the array as the only holder, so the next assignment reads from
    // payload it is about to free.
    element = varRef();
    list = *(*static_cast<cNameSpaceArray*>(list.data))[0].value();
    ASSERT_EQ(list.type, unsigned(tNameSpace));
    EXPECT_EQ(list.getv<cNameSpace>()["v"].rInt(), 3);
}

TEST(AlignedBlocks, ZeroedAndAlignedForEverySize)
{
    // Sizes cover zero, either side of the 32-byte boundary and one megabyte; each block must be
    // non-null, 32-aligned and zeroed.
    for (int n : {0, 1, 31, 32, 33, 1000, 1 << 20}) {
        char* p = alignedAlloc(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << n;
        for (int i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << n << " at " << i;
        std::memset(p, 0x5a, static_cast<size_t>(n));  // the whole block is writable
        alignedFree(p);
    }
    // alignedFree accepts null, and a negative size yields null instead of a block.
    alignedFree(nullptr);
    EXPECT_EQ(alignedAlloc(-1), nullptr);
}

TEST(AlignedBlocks, UnclearedBlocksAreAlignedWritableAndFreedAlike)
{
    for (int n : {0, 1, 31, 33, 1000, 1 << 20}) {
        char* p = alignedAllocUncleared(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << n;
        // Uncleared blocks are checked only for alignment and that all n bytes can be written, not
        // for zeros.
        std::memset(p, 0x5a, static_cast<size_t>(n));
        alignedFree(p);
    }
    EXPECT_EQ(alignedAllocUncleared(-1), nullptr);

    // An array made uncleared has the shape asked for and is freed as any other.
    cArray a(tFloat, 2, 2, 1);
    // Replaces the float block with a 3x5x2 ushort one: 30 elements of 2 bytes give 60 bytes.
    a.createUncleared(tUshort, 3, 5, 2);
    EXPECT_EQ(a.width, 3);
    EXPECT_EQ(a.height, 5);
    EXPECT_EQ(a.depth, 2);
    EXPECT_EQ(a.elemType, int(tUshort));
    ASSERT_NE(a.data, nullptr);
    EXPECT_EQ(a.byteSize(), 60);
    std::memset(a.data, 1, 60);
    // A zero width leaves no block at all, so data becomes null.
    a.createUncleared(tUshort, 0, 5, 1);
    EXPECT_EQ(a.data, nullptr);
}

TEST(ErrorBuffer, FormatsTheNameAndIsShared)
{
    const char* first = nullptr;
    try {
        // throwError formats into errorBuffer and throws a pointer to that buffer.
        throwError("[%s] not found", "a");
    } catch (const char* text) {
        first = text;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "[a] not found");
    // The thrown pointer is errorBuffer itself, so a later throw rewrites the text an earlier
    // catcher still holds.
    EXPECT_EQ(first, errorBuffer);

    EXPECT_EQ(thrownText([] { throwError("[%s] already found", "b"); }), "[b] already found");
    EXPECT_STREQ(first, "[b] already found") << "a later error overwrites the one buffer";
}

TEST(ErrorBuffer, LongNamesAreCutToTheBuffer)
{
    // A 239-character key gives 1 + 239 + 15 = 255 characters, which must come back whole.
    const std::string key239(239, 'k');
    EXPECT_EQ(thrownText([&] { throwError("[%s] already found", key239.c_str()); }),
              "[" + key239 + "] already found");

    const std::string huge(5000, 'x');
    const std::string got = thrownText([&] { throwError("[%s] not found", huge.c_str()); });
    // A 5000-character name is cut so the text fills every byte of the buffer but the terminating
    // null.
    EXPECT_EQ(got.size(), sizeof errorBuffer - 1);
    EXPECT_EQ(got.substr(0, 4), "[xxx");
}

}  // namespace
