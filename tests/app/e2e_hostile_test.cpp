// Hostile DICOM files given to the real program: the read ends in order, the
// program goes on without a volume (with one, for the files that are read) or
// ends with status 0, and its memory and what it writes to standard error stay
// bounded, with all cores or one, with and without the strict checks.
#include <algorithm>
#include <filesystem>

#include "dicom_hostile.h"
#include "e2e_fixture.h"

namespace {

// The program's own messages and a few lines of DCMTK's per file: a file of
// zeros once made DCMTK write a line per 8 bytes.
constexpr long kMostErrorLines = 100;

long lines(const std::string& text) { return long(std::count(text.begin(), text.end(), '\n')); }

struct ProgramOptions {
    const char* name;
    bool beside;      // the hostile file as slice 2 of a series, else alone
    bool strict;      // "-r" left at its default (on)
    bool out;         // "-out FILE"
    bool singleCore;  // the program may run on one processor only
};

const ProgramOptions kRuns[] = {
    {"alone, -out", false, true, true, false},
    {"alone, -out, -r 0", false, false, true, false},
    {"beside valid slices, -out, -r 0", true, false, true, false},
    {"alone, -r 0, one core", false, false, false, true},
    {"beside valid slices, -out, one core", true, true, true, true},
};

class HostileInput : public ProgramRun, public ::testing::WithParamInterface<size_t> {
protected:
    std::unique_ptr<ChildProcess> startWith(const ProgramOptions& run, const std::string& dir, const std::string& file)
    {
        std::vector<std::string> argv;
        if (run.singleCore) argv = {"/usr/bin/taskset", "-c", "0"};
        argv.push_back(volmeshPath());
        argv.insert(argv.end(), {"-in", dir});
        if (run.out) argv.insert(argv.end(), {"-out", file});
        if (!run.strict) argv.insert(argv.end(), {"-r", "0"});
        return std::make_unique<ChildProcess>(argv, work.path(), std::vector<std::string>{"DISPLAY=" + server.display()});
    }
};

TEST_P(HostileInput, ReadEndsAndTheProgramGoesOn)
{
    const dicomfx::HostileFile hostile = dicomfx::hostileFiles()[GetParam()];
    dicomfx::Phantom p;
    p.rows = p.cols = 64;
    p.slices = 6;
    const std::string alone = work / "alone", beside = work / "beside";
    std::filesystem::create_directories(alone);
    hostile.write(alone + "/hostile.dcm", p, 0);
    dicomfx::writePhantomSeries(beside, p);
    hostile.write(hostile.indexed ? beside + "/" + dicomfx::sliceFileName(p, 2) : beside + "/zz_hostile.dcm", p, 2);

    for (const ProgramOptions& run : kRuns) {
        SCOPED_TRACE(run.name);
        const std::string file = work / "series.vms";
        std::filesystem::remove(file);
        auto app = startWith(run, run.beside ? beside : alone, file);
        // The strict checks drop a series of one slice before it is read.
        const bool reached = hostile.indexed && (hostile.strict || !run.strict) && (run.beside || !run.strict);
        // The series loads without the file, or with it when it is read.
        const bool loads = reached ? hostile.reads : run.beside;
        if (loads && run.out) {
            EXPECT_EQ(app->waitExit(kStartSeconds), std::optional<int>(0));
            EXPECT_TRUE(std::filesystem::exists(file));
        } else {
            ASSERT_TRUE(windowUp()) << app->err();
            if (!loads) {
                bool empty = false;
                grabUntil([](const Screenshot& s) { return s.count(300, 100, 600, 700, nonBlack) == 0; }, &empty);
                EXPECT_TRUE(empty);
            }
            quit(*app);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
        const std::string out = app->out();
        EXPECT_EQ(out.find("image->getStatus() != EIS_Normal") != std::string::npos, reached && !hostile.reads)
            << out.substr(0, 2000);
        EXPECT_EQ(out.find("ERRPR"), std::string::npos);
        EXPECT_LT(app->peakKb(), kPeakKb);
        EXPECT_LE(lines(app->err()), kMostErrorLines);
    }
}

// Ten 8192 x 8192 slices that hold 512 KiB of samples each: the first one
// ends the read, before any slice is sent.
TEST_F(HostileInput, ASeriesOfUnderfilledSlicesEndsTheReadInBoundedMemory)
{
    const std::string dir = work / "underfilled";
    dicomfx::Phantom p;
    p.rows = p.cols = 64;
    dicomfx::writeUnderfilledSeries(dir, p);
    for (const ProgramOptions& run : {kRuns[0], kRuns[1], kRuns[3]}) {
        SCOPED_TRACE(run.name);
        const std::string file = work / "series.vms";
        auto app = startWith(run, dir, file);
        ASSERT_TRUE(windowUp()) << app->err();
        quit(*app);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_NE(app->out().find("image->getStatus() != EIS_Normal"), std::string::npos);
        EXPECT_LT(app->peakKb(), kPeakKb);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, ::testing::Range<size_t>(0, dicomfx::hostileFiles().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testNameOf(dicomfx::hostileFiles()[info.param].name);
                         });

}  // namespace
