// The reader's workers beside the thread that sends: a short series listed
// after a long one in its directory, so that its last records are copied and
// its last slices decoded while its head goes out. Run under ThreadSanitizer
// too, where a value tree handle touched on a worker and on the sending thread
// at once is reported.
#include <sched.h>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_test_util.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
constexpr int kReads = 20;

// Holds the calling thread, and the threads it starts, to the first `count`
// of the processors it may run on (all of them when it has fewer), as a
// machine of that many cores would: the reader then starts count - 1 workers.
class FewCores {
public:
    explicit FewCores(int count)
    {
        held_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
        if (!held_) return;
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &few);
                ++taken;
            }
        held_ = sched_setaffinity(0, sizeof few, &few) == 0;
    }
    ~FewCores()
    {
        if (held_) sched_setaffinity(0, sizeof before_, &before_);
    }
    FewCores(const FewCores&) = delete;
    FewCores& operator=(const FewCores&) = delete;

private:
    cpu_set_t before_;
    bool held_ = false;
};

Phantom series(int number, int slices, int size, const char* prefix)
{
    Phantom p = withSize(Phantom(), size, size);
    p.seriesNumber = number;
    p.slices = slices;
    p.namePrefix = prefix;
    return p;
}

// The index a head carries still holds every record of both series whole.
void expectIndexWhole(const varRef& head, const Phantom (&listed)[2])
{
    const cNameSpaceArray& seriesArray = head["root"]["seriesArray"].rNsa();
    ASSERT_EQ(seriesArray.size(), 2);
    for (int s = 0; s < 2; ++s) {
        const Phantom& p = listed[s];
        EXPECT_EQ(seriesArray[s]["SeriesNumber"].rInt(), p.seriesNumber);
        const cNameSpaceArray& images = seriesArray[s]["images"].rNsa();
        ASSERT_EQ(images.size(), p.slices);
        for (int z = 0; z < p.slices; ++z) {
            EXPECT_EQ(images[z]["InstanceNumber"].rInt(), p.firstInstance + z);
            EXPECT_EQ(images[z]["ImagePositionZ"].rFloat(), static_cast<float>(p.origin[2] + z * p.step[2]));
            EXPECT_FALSE(images[z].exists("data"));
        }
    }
}
}  // namespace

TEST(ReaderThreads, ShortSeriesListedAfterALongOneIsSentWhole)
{
    // The second series' files sort first, the first series' last.
    const Phantom listed[2] = {series(2, 40, 32, "a_"), series(1, 6, 128, "z_")};
    TempDir dir;
    for (const Phantom& p : listed) writePhantomSeries(dir.path(), p);
    const Phantom& sent = listed[1];

    // Two workers decode the short series while this thread sends its head.
    const FewCores cores(3);
    for (int read = 0; read < kReads; ++read) {
        SCOPED_TRACE("read " + std::to_string(read));
        ReadRun run(request(dir.path(), 0, 2));
        ASSERT_EQ(run.error, "");
        ASSERT_EQ(run.sink.events.size(), size_t(sent.slices) + 2);
        const varRef& head = run.head();
        EXPECT_EQ(head["entries"].rInt(), 2);
        EXPECT_EQ(head["numDataEvents"].rInt(), sent.slices);
        EXPECT_EQ(head["dataX"].rInt(), sent.cols);
        // The slice step: the change of position along Z from the first slice
        // to the last, per slice.
        const float firstZ = static_cast<float>(sent.origin[2]);
        const float lastZ = static_cast<float>(sent.origin[2] + (sent.slices - 1) * sent.step[2]);
        EXPECT_EQ(head["imageThick_mm"].rFloat(), (lastZ - firstZ) / static_cast<float>(sent.slices - 1));
        EXPECT_EQ(head["bp"]["ImagePositionZ"].rFloat(), firstZ);
        const cNameSpaceArray& list = head["seriesArrayHeader"].rNsa();
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0]["images"].rInt(), listed[0].slices);
        EXPECT_EQ(list[1]["images"].rInt(), sent.slices);
        for (int z = 0; z < sent.slices; ++z) {
            const varRef& im = run.head(1 + z);
            EXPECT_EQ(im["SeriesNumber"].rInt(), sent.seriesNumber);
            EXPECT_EQ(im["InstanceNumber"].rInt(), 1 + z);
            EXPECT_EQ(samplesOf(im["data"].rCa()), expectedFrame(sent, z)) << "slice " << z;
        }
        expectIndexWhole(head, listed);
    }
}
