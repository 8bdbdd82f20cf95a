// Files written whole or not at all: the new file beside the target, its mode,
// links, devices, and writes dropped before or after they fail.
#include "whole_file_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bio.h"
#include "captured_stream.h"
#include "failed_write.h"
#include "file_bytes.h"
#include "forked_run.h"
#include "temp_dir.h"
#include "writer_sample.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Masks the stat mode with 07777, keeping the permission, setuid, setgid and sticky bits and
// dropping the file-type bits, so results compare directly with octal modes such as 0604.
mode_t modeOf(const std::string& path) { return statOf(path).st_mode & 07777; }

// Writes the bytes in one piece and commits while cerr is captured; a successful commit returns
// the captured text as is, so an empty string means success with nothing reported, while a failed
// commit prefixes "not committed: ", letting one comparison check both the outcome and the
// message.
std::string committed(const std::string& target, const std::string& bytes)
{
    const CapturedStream err(std::cerr);
    WholeFileWriter file(target);
    file.write(bytes.data(), bytes.size());
    const bool ok = file.commit();
    return ok ? err.text() : "not committed: " + err.text();
}

TEST(WholeFileWriter, TheTargetChangesOnlyAtTheCommit)
{
    TempDir dir;
    writeFile(dir / "f", "earlier");
    std::string all;
    {
        WholeFileWriter file(dir / "f");
        all = writeSample(file);
        EXPECT_EQ(readFile(dir / "f"), "earlier") << "written beside the target";
        // While the writer is open the folder holds the target plus one more entry, the new file
        // written beside it; after the commit only "f" is left.
        EXPECT_EQ(namesIn(dir.path()).size(), 2u);
        EXPECT_TRUE(file.commit());
        EXPECT_TRUE(file.commit()) << "a second commit tells the same";
    }
    EXPECT_TRUE(readFile(dir / "f") == all);
    EXPECT_EQ(namesIn(dir.path()), Names{"f"});
}

TEST(WholeFileWriter, GoingAwayWithoutCommitKeepsTheEarlierFile)
{
    TempDir dir;
    writeFile(dir / "f", "earlier");
    // The capture starts before both writers, so the empty check below covers the writer being
    // destroyed without a commit and the BIOfs being destroyed during unwinding.
    const CapturedStream err(std::cerr);
    {
        WholeFileWriter file(dir / "f");
        writeSample(file);
    }
    // A tree writer stopped by an exception while it writes a value-tree file.
    try {
        BIOfs out((dir / "f").c_str(), true);
        out.write("abc", 3);
        // The exception unwinds through the BIOfs after three bytes were written; the target must
        // still read "earlier", so those bytes never reach it.
        throw "stopped";
    } catch (const char*) {
    }
    EXPECT_EQ(err.text(), "") << "nothing failed";
    EXPECT_EQ(readFile(dir / "f"), "earlier");
    EXPECT_EQ(namesIn(dir.path()), Names{"f"});
}

TEST(WholeFileWriter, ANewFileHasThePlainCreateModeAReplacedOneKeepsItsMode)
{
    TempDir dir;
    // Each mask makes a new file, expected at 0666 with the mask bits cleared: umask 022 gives
    // 0644, umask 027 gives 0640, and umask 0 gives 0666.
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(0)}) {
        const mode_t old = ::umask(mask);
        const std::string name = dir / ("new" + std::to_string(mask));
        EXPECT_EQ(committed(name, "x"), "");
        ::umask(old);
        EXPECT_EQ(modeOf(name), 0666 & ~mask) << "umask " << mask;
    }
    writeFile(dir / "shared", "earlier");
    ::chmod((dir / "shared").c_str(), 0604);
    EXPECT_EQ(committed(dir / "shared", "new"), "");
    EXPECT_EQ(modeOf(dir / "shared"), 0604u);
    EXPECT_EQ(readFile(dir / "shared"), "new");
}

TEST(WholeFileWriter, ALinkStaysAndTheFileItNamesIsReplaced)
{
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    writeFile(dir / "b/real", "earlier");
    // Relative link targets resolve from the link's own folder a, so "../b/real" names dir/b/real
    // and "loop" names itself.
    fs::create_symlink("../b/real", dir / "a/link");
    fs::create_symlink("link", dir / "a/second");  // a chain of two
    fs::create_symlink("../b/new", dir / "a/dangling");
    fs::create_symlink("loop", dir / "a/loop");

    // Committing through "second" follows second, then link, then b/real; the data lands in b/real
    // and both links stay links.
    EXPECT_EQ(committed(dir / "a/second", "through two links"), "");
    EXPECT_EQ(readFile(dir / "b/real"), "through two links");
    // A dangling link is followed, and its missing target b/new is created with the data.
    EXPECT_EQ(committed(dir / "a/dangling", "made"), "");
    EXPECT_EQ(readFile(dir / "b/new"), "made");
    // A link that names itself cannot be resolved, so the commit fails with the ELOOP text and
    // nothing is created in either folder.
    EXPECT_EQ(committed(dir / "a/loop", "never"),
              "not committed: Cannot write " + (dir / "a/loop") + ": Too many levels of symbolic links\n");

    EXPECT_EQ(fs::read_symlink(dir / "a/link"), "../b/real");
    EXPECT_EQ(fs::read_symlink(dir / "a/second"), "link");
    EXPECT_EQ(namesIn(dir / "a"), (Names{"dangling", "link", "loop", "second"}));
    EXPECT_EQ(namesIn(dir / "b"), (Names{"new", "real"}));
}

TEST(WholeFileWriter, ADeviceIsWrittenInPlaceAndNeverReplaced)
{
    TempDir dir;
    fs::create_symlink("/dev/full", dir / "full");
    // Taken before any write, so the last check shows that no file was ever created beside a
    // device in /dev.
    const Names devices = namesIn("/dev");
    EXPECT_EQ(committed("/dev/null", std::string(200000, 'n')), "");
    {
        // /dev/full takes writes until they reach the device: the first flush fails.
        const CapturedStream err(std::cerr);
        WholeFileWriter file(dir / "full");
        file.write("small", 5);
        EXPECT_FALSE(file.failed());
        EXPECT_FALSE(file.commit());
        // Only the flush inside the commit reaches the device, so failed() turns true there; the
        // one message names the link path as it was given, not /dev/full.
        EXPECT_TRUE(file.failed());
        EXPECT_EQ(err.text(), "Cannot write " + (dir / "full") + ": No space left on device\n");
    }
    // A directory given as the target fails with EISDIR and is left in place.
    EXPECT_EQ(committed(dir.path(), "x"), "not committed: Cannot write " + dir.path() + ": Is a directory\n");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(fs::read_symlink(dir / "full"), "/dev/full");
    EXPECT_EQ(namesIn(dir.path()), Names{"full"});
    EXPECT_EQ(namesIn("/dev"), devices);
}

// Each case in a child of its own: the first failure is told once, later
// writes and the commit change nothing, and the earlier file stays.
TEST(WholeFileWriter, AFailureIsToldOnceAndKeepsTheEarlierFile)
{
    // setUp runs inside the forked child before the write; when it returns false the child reports
    // "no set-up" instead of writing.
    struct Case {
        const char* name;
        std::string target;      // relative to the folder
        const char* reason;
        std::function<bool()> setUp;  // in the child
    };
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    writeFile(dir / "plain", "a file where a folder should be");
    fs::create_directories(dir / "locked");
    writeFile(dir / "locked/f", "earlier, anyone may write");
    ::chmod((dir / "locked/f").c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    // A folder anyone may write, holding a file only its owner may.
    fs::create_directories(dir / "open");
    ::chmod((dir / "open").c_str(), 0777);
    // open is 0777, so a file beside readonly could be created, yet the case expects Permission
    // denied: a file this user may not write must not be replaced.
    writeFile(dir / "open/readonly", "earlier, only root may write");
    ::chmod((dir / "open/readonly").c_str(), 0644);
    writeFile(dir / "big", "earlier");
    const std::vector<Case> cases = {
        {"folder missing", "missing/f", "No such file or directory", [] { return true; }},
        {"folder is a file", "plain/f", "Not a directory", [] { return true; }},
        {"new file, folder not writable", "locked/new", "Permission denied", runAsNobody},
        {"file not writable", "open/readonly", "Permission denied", runAsNobody},
        {"file size limit", "big", "File too large", [] { return limitFileSize(100000); }},
    };
    const Names before = namesIn(dir.path());
    std::vector<std::function<std::string()>> jobs;
    for (const Case& c : cases) {
        // dir and c are captured by reference; both outlive runForkedAll, which gives back each
        // child's run.
        jobs.push_back([&dir, &c] {
            if (!c.setUp()) return std::string("no set-up");
            return outcomeReport([&] {
                WholeFileWriter file(dir / c.target);
                writeSample(file);
                const bool failedBeforeCommit = file.failed();
                // A thrown text marks a wrong outcome: either the commit succeeded, or the failure
                // appeared only at the commit instead of during the writes.
                if (file.commit()) throw "committed";
                if (!failedBeforeCommit) throw "failed only at the commit";
            });
        });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, 60);
    ::chmod((dir / "locked").c_str(), 0755);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runs[i].ended);
        const WriteOutcome o = outcomeOf(runs[i].report);
        EXPECT_EQ(o.thrown, "");
        // The message must appear exactly once, as a single line giving the full target path and
        // the errno text.
        EXPECT_EQ(o.err, "Cannot write " + (dir / c.target) + ": " + c.reason + "\n");
    }
    // None of the failing writers leaves a file behind beside its target.
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_EQ(namesIn(dir / "locked"), Names{"f"});
    EXPECT_EQ(readFile(dir / "locked/f"), "earlier, anyone may write");
    EXPECT_EQ(namesIn(dir / "open"), Names{"readonly"});
    EXPECT_EQ(readFile(dir / "open/readonly"), "earlier, only root may write");
    EXPECT_EQ(readFile(dir / "big"), "earlier");
}

}  // namespace
