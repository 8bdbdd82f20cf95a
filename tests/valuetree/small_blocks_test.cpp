// The pools behind the value tree's small objects: values made on one thread
// and released on another stay intact, threads that end give their blocks
// back, and a child forked while other threads make values can make its own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forked_run.h"
#include "sanitized_build.h"
#include "value_tree.h"

namespace {

// A record of every kind of small object: scalars, a text, an array, a list.
varRef makeRecord(int n)
{
    varRef r;
    r.create(tNameSpace);
    r.add("i", n);
    r.add("f", float(n) * 0.5f);
    r.add("d", double(n) * 0.25);
    r.add("name", "record " + std::to_string(n));
    r.add("a", cArray(tInt, 1, 1, 1));
    r["a"].rCa().ptr<int>()[0] = -n;
    r.add("list", cNameSpaceArray());
    varRef inner;
    inner.create(tNameSpace);
    inner.add("n", n + 1);
    r["list"].rNsa().push_back(inner);
    return r;
}

bool recordHolds(const varRef& r, int n)
{
    return r["i"].rInt() == n && r["f"].rFloat() == float(n) * 0.5f && r["d"].rDouble() == double(n) * 0.25 &&
           r["name"].rString() == "record " + std::to_string(n) && r["a"].rCa().ptr<int>()[0] == -n &&
           r["list"][0]["n"].rInt() == n + 1;
}

// Records made by producers, checked and released by consumers.
class Handover {
public:
    void put(const varRef& r)
    {
        std::lock_guard<std::mutex> held(lock_);
        queue_.push_back(r);
        ready_.notify_one();
    }
    // False once the producers are done and the queue is empty.
    bool take(varRef& r)
    {
        std::unique_lock<std::mutex> held(lock_);
        ready_.wait(held, [this] { return !queue_.empty() || done_; });
        if (queue_.empty()) return false;
        r = queue_.front();
        queue_.pop_front();
        return true;
    }
    void finish()
    {
        std::lock_guard<std::mutex> held(lock_);
        done_ = true;
        ready_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<varRef> queue_;
    bool done_ = false;
};

TEST(SmallBlocks, ValuesPassedBetweenThreadsStayIntact)
{
    constexpr int kProducers = 4, kConsumers = 4, kEach = 20000;
    Handover handover;
    std::vector<varRef> kept(kProducers * kEach / 10);  // every tenth stays alive to the end
    std::vector<std::thread> producers, consumers;
    std::vector<int> broken(kConsumers, 0);
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                const int n = p * kEach + i;
                varRef r = makeRecord(n);
                if (n % 10 == 0) kept[size_t(n / 10)] = r;
                handover.put(r);
            }
        });
    for (int c = 0; c < kConsumers; ++c)
        consumers.emplace_back([&, c] {
            // Consumers make records of their own from the blocks they were given back.
            std::vector<varRef> own;
            varRef r;
            while (handover.take(r)) {
                const int n = r["i"].rInt();
                if (!recordHolds(r, n)) ++broken[size_t(c)];
                r = varRef();
                own.push_back(makeRecord(n));
                if (own.size() == 1000) {
                    for (const varRef& o : own)
                        if (!recordHolds(o, o["i"].rInt())) ++broken[size_t(c)];
                    own.clear();
                }
            }
        });
    for (std::thread& t : producers) t.join();
    handover.finish();
    for (std::thread& t : consumers) t.join();
    for (int c = 0; c < kConsumers; ++c) EXPECT_EQ(broken[size_t(c)], 0) << c;
    for (size_t k = 0; k < kept.size(); ++k) ASSERT_TRUE(recordHolds(kept[k], int(k * 10))) << k;
}

TEST(SmallBlocks, ThreadsThatEndGiveTheirBlocksBack)
{
    if (kSanitizedBuild) GTEST_SKIP() << "the blocks come from the heap";
    if (kThreadSanitizedBuild) GTEST_SKIP() << "ThreadSanitizer keeps memory of its own for every thread";
    // Each thread ends holding up to a thousand spare blocks of each size; 400
    // threads that kept them would leave about 40 MB behind.
    const ForkedRun run = runForked(
        [] {
            auto work = [] {
                std::vector<varRef> records;
                for (int i = 0; i < 3000; ++i) records.push_back(makeRecord(i));
            };
            work();
            const long before = residentKb(getpid());
            for (int t = 0; t < 400; ++t) std::thread(work).join();
            return std::to_string(residentKb(getpid()) - before);
        },
        120);
    ASSERT_TRUE(run.ended);
    EXPECT_LT(std::stol(run.report), 8L * 1024) << "KiB more after the threads ended";
}

TEST(SmallBlocks, ChildrenForkedWhileThreadsMakeValuesMakeTheirOwn)
{
    if (kSanitizedBuild) GTEST_SKIP() << "the blocks come from the heap";
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int t = 0; t < 4; ++t)
        busy.emplace_back([&] {
            while (!stop) {
                std::vector<varRef> records;
                for (int i = 0; i < 1000; ++i) records.push_back(makeRecord(i));
            }
        });
    std::vector<std::function<std::string()>> children(40, [] {
        std::vector<varRef> records;
        for (int i = 0; i < 5000; ++i) records.push_back(makeRecord(i));
        return std::string(recordHolds(records.back(), 4999) ? "made" : "broken");
    });
    const std::vector<ForkedRun> runs = runForkedAll(children, ForkLimits{30, 0, 4});
    stop = true;
    for (std::thread& t : busy) t.join();
    for (size_t k = 0; k < runs.size(); ++k) {
        EXPECT_TRUE(runs[k].ended) << "child " << k << " hung";
        EXPECT_EQ(runs[k].report, "made") << k;
    }
}

}  // namespace
