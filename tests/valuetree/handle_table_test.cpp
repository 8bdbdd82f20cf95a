// The handle table: reuse order, checks, exhaustion, contexts and tag parsers.
#include "handle_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Installs a fresh table before each test, so the static Handle calls use it and numbering
// restarts at 1. TearDown uninstalls it before the unique_ptr destroys it.
class HandleTableTest : public testing::Test {
protected:
    void SetUp() override { set_handles(table.get()); }
    void TearDown() override { set_handles(nullptr); }
    std::unique_ptr<HandleTable> table = std::make_unique<HandleTable>();
};

// Freed numbers are reused last-freed-first; otherwise numbering continues past the highest number
// handed out. After freeing 3 and then 1, alloc gives 1, then 3, then the new 5.
TEST_F(HandleTableTest, MostRecentlyFreedIsReusedFirst)
{
    EXPECT_EQ(Handle::alloc(), 1u);
    EXPECT_EQ(Handle::alloc(), 2u);
    EXPECT_EQ(Handle::alloc(), 3u);
    Handle::free(2);
    EXPECT_EQ(Handle::alloc(), 2u);
    EXPECT_EQ(Handle::alloc(), 4u);

    Handle::free(3);
    Handle::free(1);
    EXPECT_EQ(Handle::alloc(), 1u);
    EXPECT_EQ(Handle::alloc(), 3u);
    EXPECT_EQ(Handle::alloc(), 5u);
}

TEST_F(HandleTableTest, FreshRecordIsZeroAndKeepsItsValues)
{
    // A new record starts with value and aux both zero.
    const unsigned h = Handle::alloc();
    EXPECT_EQ(*Handle::get(h), 0);
    EXPECT_EQ(Handle::getAux(h), 0);
    Handle::set(h, 17);
    Handle::setAux(h, -4);
    *Handle::get(h) += 1;
    EXPECT_EQ(*Handle::get(h), 18);
    EXPECT_EQ(Handle::getAux(h), -4);

    Handle::free(h);
    const unsigned again = Handle::alloc();
    ASSERT_EQ(again, h);
    // Reuse resets the record, so a stale value never leaks into the next owner.
    EXPECT_EQ(*Handle::get(again), 0) << "a reused number gets a new record";
}

TEST_F(HandleTableTest, ChecksRangeThenLiveness)
{
    std::vector<unsigned> all;
    // Number 0 is never handed out, so filling the table gives kSlots - 1 numbers; the last is
    // 2047.
    for (unsigned i = 1; i < HandleTable::kSlots; ++i) all.push_back(Handle::alloc());
    EXPECT_EQ(all.back(), 2047u);
    Handle::free(5);

    const struct {
        unsigned h;
        const char* text;
    } cases[] = {{0, "Handle::Invalid handle!!!"},      {2048, "Handle::Invalid handle!!!"},
                 {0xffffffffu, "Handle::Invalid handle!!!"}, {5, "Handle::zero handle!!!"},
                 {1, "<nothing thrown>"},               {2047, "<nothing thrown>"}};
    // Each of the four accessors checks the range first, giving "Invalid handle" for 0, 2048 and
    // the largest unsigned. It then checks liveness, giving "zero handle" for the freed 5.
    for (const auto& c : cases) {
        EXPECT_EQ(thrownText([&] { Handle::get(c.h); }), c.text) << c.h;
        EXPECT_EQ(thrownText([&] { Handle::set(c.h, 1); }), c.text) << c.h;
        EXPECT_EQ(thrownText([&] { Handle::getAux(c.h); }), c.text) << c.h;
        EXPECT_EQ(thrownText([&] { Handle::setAux(c.h, 1); }), c.text) << c.h;
    }
    // A second free of 5 hits the liveness check, so a double free throws.
    EXPECT_EQ(thrownText([] { Handle::free(5); }), "Handle::zero handle!!!") << "double free";
    EXPECT_EQ(thrownText([] { Handle::free(0); }), "Handle::Invalid handle!!!");
}

TEST_F(HandleTableTest, ExhaustedTableThrowsAndRecovers)
{
    for (unsigned i = 1; i < HandleTable::kSlots; ++i) Handle::alloc();
    // With every slot taken, alloc throws. Freeing any number makes that number the next one
    // handed out.
    EXPECT_EQ(thrownText([] { Handle::alloc(); }), "Handle::no free handle!!!");
    Handle::free(100);
    EXPECT_EQ(Handle::alloc(), 100u);
}

TEST_F(HandleTableTest, SwapExchangesRecordsAndReportsTheFirstFailure)
{
    const unsigned a = Handle::alloc();
    const unsigned b = Handle::alloc();
    Handle::set(a, 10);
    Handle::set(b, 20);
    // swap exchanges whole records between two live numbers.
    Handle::swap(a, b);
    EXPECT_EQ(*Handle::get(a), 20);
    EXPECT_EQ(*Handle::get(b), 10);

    const unsigned dead = 50;
    const struct {
        unsigned x, y;
        const char* text;
    } cases[] = {{0, dead, "Handle::Invalid handle!!!"},
                 {dead, 0, "Handle::zero handle!!!"},
                 {a, 4000, "Handle::Invalid handle!!!"},
                 {a, dead, "Handle::zero handle!!!"}};
    // x is checked fully, range and then liveness, before y. So (dead, 0) reports x's "zero
    // handle", not y's range error, and a failed swap exchanges nothing.
    for (const auto& c : cases) EXPECT_EQ(thrownText([&] { Handle::swap(c.x, c.y); }), c.text);
    EXPECT_EQ(*Handle::get(a), 20) << "nothing exchanged on failure";
}

TEST_F(HandleTableTest, Contexts)
{
    int gpu = 0;
    // Looking up an unknown id inserts it with a null context.
    EXPECT_EQ(table->getContext(3), nullptr);
    EXPECT_EQ(table->contexts.count(3), 1u) << "looking up inserts the id";
    table->setContext(&gpu, 0);
    EXPECT_EQ(table->getContext(0), &gpu);
    table->setContext(nullptr, 0);
    EXPECT_EQ(table->getContext(0), nullptr);
    table->eraseContext(42);
    // Erasing an absent id does nothing; the two entries are ids 3 and 0.
    EXPECT_EQ(table->contexts.size(), 2u);
    table->eraseContext(3);
    EXPECT_EQ(table->contexts.count(3), 0u);
}

TEST(HandleWithoutTable, OperationsThrowInsteadOfCrashing)
{
    set_handles(nullptr);
    // Without an installed table, even alloc and get throw instead of dereferencing a null table.
    EXPECT_EQ(thrownText([] { Handle::alloc(); }), "Handle::no handle table!!!");
    EXPECT_EQ(thrownText([] { Handle::get(1); }), "Handle::no handle table!!!");
}

TEST(TagParsers, DeviceAndElementFormat)
{
    const struct {
        const char* tag;
        int device, format;
    } cases[] = {
        {"CPU::u_1x16", 1, 8}, {"CPU::ANY", 1, 0},     {"GPU::f_4x32n", 2, 7}, {"GPU::f_4x32", 2, 6},
        {"x_f_1x32", 0, 2},    {"f_1x32n", 0, 3},      {"GPU+CPU", 1, 0},      {"", 0, 0},
        {"f_2x32", 0, 15},     {"u_2x16", 0, 14},      {"f_4x16n", 0, 5},      {"u_1x16n", 0, 9},
        {"f_1x16", 0, 1},      {"f_4x16", 0, 4},       {"u_1x8", 0, 10},       {"u_4x8", 0, 11},
        {"f_2x16", 0, 12},     {"cpu::u_2x8", 0, 0},
    };
    // "CPU::" gives device 1 and "GPU::" gives 2, and "GPU+CPU" also gives 1. The lowercase
    // "cpu::" gives 0 for both device and format. An unprefixed tag has device 0 but still parses
    // its format.
    for (const auto& c : cases) {
        EXPECT_EQ(parseDevice(c.tag), c.device) << c.tag;
        EXPECT_EQ(parseElementFormat(c.tag), c.format) << c.tag;
    }
}

}  // namespace
