// Hostile files read as the program reads a directory: the read ends in order
// within a time limit (the files that are read, with the phantom's samples),
// sends nothing of memory it did not read, and stays within a memory bound.
#include <gtest/gtest.h>

#include <sstream>

#include "dicom_hostile.h"
#include "dicom_test_util.h"
#include "forked_run.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
constexpr double kReadSeconds = 60;
constexpr long kPeakKb = 1536L * 1024;

Phantom series5()
{
    Phantom p;
    p.rows = p.cols = 16;
    p.slices = 5;
    return p;
}

// The outcome of a read as text: the error, the event types, and whether
// every sent slice holds the phantom's samples.
std::string readSummary(const std::string& dir, const Phantom& p, int log)
{
    varRef req = request(dir, 0);
    if (log) req.add("log", 1);
    ReadRun run(req);
    std::ostringstream out;
    out << "error=" << run.error << " events=";
    int z = 0;
    bool samples = true;
    for (const varRef& e : run.sink.events) {
        const int type = e["eventType"].rInt();
        out << (type == STEP_HEAD ? "H" : type == STEP_DATA ? "D" : "E");
        if (type != STEP_DATA) continue;
        const cArray& a = e["data"].rCa();
        samples = samples && a.width == p.cols && a.height == p.rows;
        for (int y = 0; samples && y < p.rows; ++y)
            for (int x = 0; samples && x < p.cols; ++x)
                samples = a.ptr<unsigned short>()[y * p.cols + x] == expectedSample(p, x, y, z);
        ++z;
    }
    out << " samples=" << (samples ? "phantom" : "other");
    if (run.out.find("image->getStatus() != EIS_Normal\n") != std::string::npos) out << " undecodable";
    return out.str();
}
}  // namespace

TEST(DicomReaderHostile, ReadEndsInOrderWithinBounds)
{
    const Phantom p = series5();
    for (const HostileFile& h : hostileFiles()) {
        for (int log : {0, 1}) {
            SCOPED_TRACE(std::string(h.name) + (log ? ", one thread for headers" : ""));
            // Alone: nothing is sent.
            TempDir alone;
            h.write(alone / "hostile.dcm", p, 0);
            ForkedRun r = runForked([&] { return readSummary(alone.path(), p, log); }, kReadSeconds);
            EXPECT_TRUE(r.ended);
            EXPECT_EQ(r.report, h.reads     ? "error= events=HDE samples=phantom"
                                : h.indexed ? "error=[data] not found events= samples=phantom undecodable"
                                            : "error=[seriesArray] not found events= samples=phantom");
            EXPECT_LT(r.peakKb, kPeakKb);

            // As the third slice of a series: the two before it are sent as
            // they are; a file that is read or not indexed leaves the series
            // whole.
            TempDir beside;
            writePhantomSeries(beside.path(), p);
            h.write(h.indexed ? beside / sliceFileName(p, 2) : beside / "zz_hostile.dcm", p, 2);
            r = runForked([&] { return readSummary(beside.path(), p, log); }, kReadSeconds);
            EXPECT_TRUE(r.ended);
            EXPECT_EQ(r.report, h.indexed && !h.reads ? "error=[data] not found events=HDD samples=phantom undecodable"
                                                      : "error= events=HDDDDDE samples=phantom");
            EXPECT_LT(r.peakKb, kPeakKb);
        }
    }
}
