// Each pass of a read opens a slice file once: the index's header pass (which
// decodes the first series' slices as it goes) and the pixel pass. Opens are
// counted by inotify on the series' directory.
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "dicom_test_util.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// Counts the opens of each file of a directory while it lives.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK))
    {
        // Closes too, between the opens: inotify merges an event into the
        // same one before it while neither is read.
        if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~OpenCounter()
    {
        if (fd_ >= 0) close(fd_);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The files opened since the last call, and how often.
    std::map<std::string, int> take()
    {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[64 << 10];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if ((e->mask & IN_OPEN) && !(e->mask & IN_ISDIR) && e->len > 0) ++opens[e->name];
                p += sizeof(inotify_event) + e->len;
            }
        return opens;
    }

private:
    int fd_;
};

int mostOpens(const std::map<std::string, int>& opens)
{
    int most = 0;
    for (const auto& [name, count] : opens) most = std::max(most, count);
    return most;
}
}  // namespace

TEST(ReaderOpens, EachPassOpensASliceFileOnce)
{
    for (const Codec codec : {Codec::Raw, Codec::JpegLossless}) {
        SCOPED_TRACE(int(codec));
        TempDir dir;
        Phantom first = smallSeries(6), second = smallSeries(5);
        first.codec = second.codec = codec;
        second.seriesNumber = 2;
        second.namePrefix = "z";
        writePhantomSeries(dir.path(), first);
        writePhantomSeries(dir.path(), second);
        OpenCounter counter(dir.path());
        counter.take();

        // The first series: decoded in the header pass.
        ReadRun one(request(dir.path(), 0, 1));
        ASSERT_EQ(one.error, "");
        std::map<std::string, int> opens = counter.take();
        EXPECT_EQ(opens.size(), size_t(first.slices + second.slices));
        EXPECT_EQ(mostOpens(opens), 1);

        // The second: its files again in the pixel pass.
        ReadRun two(request(dir.path(), 0, 2));
        ASSERT_EQ(two.error, "");
        opens = counter.take();
        for (int z = 0; z < second.slices; ++z) EXPECT_EQ(opens[sliceFileName(second, z)], 2);
        EXPECT_EQ(mostOpens(opens), 2);

        // From the index the head brought back: the pixel pass alone.
        varRef cached = request(dir.path(), 0, 2);
        cached.add("root", two.head()["root"].rNs());
        ASSERT_EQ(ReadRun(cached).error, "");
        opens = counter.take();
        EXPECT_EQ(opens.size(), size_t(second.slices));
        EXPECT_EQ(mostOpens(opens), 1);
    }
}
