// A copy into an empty namespace only reads its source: two threads copying
// the same record at once touch no count of it. Run under ThreadSanitizer,
// which reports a copy that shares or counts the source's handles.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "value_tree.h"

namespace {
// A slice record as the DICOM index keeps it, with a nested namespace and a
// namespace array beside its numbers, strings and array.
varRef record()
{
    varRef r = newNs();
    r.add("fullpath", std::string("/data/series/im0001.dcm"));
    r.add("InstanceNumber", 1);
    r.add("ImagePositionZ", 40.0f);
    r.add("ImageOrientationPatient", cArray(tFloat, 6, 1, 1));
    varRef inner = newNs();
    inner.add("pixelSpacing_mm", 0.5f);
    r.add("bp", inner.rNs());
    cNameSpaceArray list;
    list.push_back(inner);
    r.add("list", list);
    return r;
}

std::string dumped(const varRef& r)
{
    testing::internal::CaptureStdout();
    r.dump("");
    return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(CopyThreads, TwoThreadsCopyTheSameRecordAtOnce)
{
    const varRef source = record();
    const std::string expected = dumped(source);
    constexpr int kCopies = 2000;
    std::vector<varRef> copies[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&source, &out = copies[t]] {
            out.reserve(kCopies);
            for (int k = 0; k < kCopies; ++k) {
                varRef copy;
                copy.create(tNameSpace);
                copy.rNs().copyFrom(source.rNs());
                out.push_back(copy);
            }
        });
    for (std::thread& t : threads) t.join();
    for (const std::vector<varRef>& made : copies) {
        ASSERT_EQ(made.size(), size_t(kCopies));
        EXPECT_EQ(dumped(made.front()), expected);
        EXPECT_EQ(dumped(made.back()), expected);
    }
    EXPECT_EQ(dumped(source), expected);
}
