// What the writer does that only shows through the calls it makes: the new
// file's permissions from the moment it exists, and each call that can fail
// once the bytes are written (the sync and close of the file and its folder,
// the owner and the mode of the new file) failing in turn.
#include "whole_file_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "captured_stream.h"
#include "failed_write.h"
#include "file_bytes.h"
#include "interposed_calls.h"
#include "temp_dir.h"
#include "writer_sample.h"

namespace {

using Names = std::vector<std::string>;

constexpr uid_t kOtherUser = 65533;
constexpr gid_t kOtherGroup = 65531;

// Whether someone may read the file as seen who may not read the target
// (the writer aside: it wrote those bytes). A user reads by the owner's bits
// when it owns the file, else by the group's when in its group, else by the
// others'; the owners' groups and everyone else's are not known, so each
// membership is tried.
bool readableByMore(const SeenFile& seen, const struct stat& target)
{
    const auto reads = [](mode_t mode, bool owner, bool inGroup) {
        return (mode & (owner ? S_IRUSR : inGroup ? S_IRGRP : S_IROTH)) != 0;
    };
    const uid_t nobodyNamed = uid_t(-1);  // a user who owns neither
    for (const uid_t user : {seen.owner, uid_t(target.st_uid), nobodyNamed}) {
        if (user == ::geteuid()) continue;
        for (const bool inSeenGroup : {false, true})
            for (const bool inTargetGroup : {false, true}) {
                if (seen.group == target.st_gid && inSeenGroup != inTargetGroup) continue;
                if (reads(seen.mode, user == seen.owner, inSeenGroup) &&
                    !reads(target.st_mode, user == target.st_uid, inTargetGroup))
                    return true;
            }
    }
    return false;
}

struct ModeRow {
    const char* name;
    mode_t umask;
    mode_t mode;
    bool otherOwner;  // the target another user's, in another group (root only)
};

const ModeRow kModeRows[] = {
    {"0600, umask 022", 022, 0600, false},
    {"0600, no umask", 0, 0600, false},
    {"0640, no umask", 0, 0640, false},
    {"0604, no umask", 0, 0604, false},
    {"another user's 0640 in another group", 0, 0640, true},
};

TEST(WholeFileWriter, ANewFileIsNeverReadableByMoreThanTheFileItReplaces)
{
    for (const ModeRow& row : kModeRows) {
        SCOPED_TRACE(row.name);
        if (row.otherOwner && ::geteuid() != 0) {
            std::cout << "row left out, it takes root to give a file to another user: " << row.name << "\n";
            continue;
        }
        TempDir dir;
        const std::string target = dir / "f";
        writeFile(target, "earlier");
        if (row.otherOwner) ::chown(target.c_str(), kOtherUser, kOtherGroup);
        ::chmod(target.c_str(), row.mode);
        const struct stat before = statOf(target);
        const mode_t oldMask = ::umask(row.umask);
        std::vector<SeenFile> seen;
        {
            const WatchedFiles watched(dir.path());
            WholeFileWriter file(target);
            writeSample(file);
            for (const std::string& name : namesIn(dir.path())) {
                const struct stat st = statOf(dir / name);
                seen.push_back({mode_t(st.st_mode & 07777), st.st_uid, st.st_gid});
            }
            EXPECT_TRUE(file.commit());
            seen.insert(seen.end(), watched.seen().begin(), watched.seen().end());
        }
        ::umask(oldMask);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const SeenFile& s) { return s.made; }))
            << "the new file was seen as it was made";
        for (const SeenFile& s : seen) {
            EXPECT_FALSE(readableByMore(s, before))
                << std::oct << "mode " << s.mode << std::dec << ", owner " << s.owner << ", group " << s.group;
        }
        const struct stat after = statOf(target);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_TRUE(readFile(target) == sampleBytes());
    }
}

enum class Target { Plain, SecondLink, OtherOwner };

struct FaultRow {
    const char* name;
    Call call;
    OpenOn on;
    int error;
    const char* reason;  // its text in the message
    Target target;
    bool atOnce;  // failed() before the commit
    bool kept;    // the earlier file stays (else the new bytes are there)
};

const FaultRow kFaultRows[] = {
    {"sync of the new file", Call::fsync, OpenOn::file, EIO, "Input/output error", Target::Plain, false, true},
    {"close of the new file", Call::close, OpenOn::file, EIO, "Input/output error", Target::Plain, false, true},
    {"mode of the new file", Call::fchmod, OpenOn::file, EPERM, "Operation not permitted", Target::Plain, true, true},
    {"owner of the new file", Call::fchown, OpenOn::file, EPERM, "Operation not permitted", Target::OtherOwner, true, true},
    {"sync of the folder after the rename", Call::fsync, OpenOn::folder, EIO, "Input/output error", Target::Plain, false, false},
    {"close of the folder after the rename", Call::close, OpenOn::folder, EIO, "Input/output error", Target::Plain, false, false},
    {"sync in place", Call::fsync, OpenOn::file, EIO, "Input/output error", Target::SecondLink, false, false},
    {"close in place", Call::close, OpenOn::file, EIO, "Input/output error", Target::SecondLink, false, false},
};

TEST(WholeFileWriter, AFailedCallIsSaidAndBeforeTheRenameKeepsTheEarlierFile)
{
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.name);
        if (row.target == Target::OtherOwner && ::geteuid() != 0) {
            std::cout << "row left out, it takes root to give a file to another user: " << row.name << "\n";
            continue;
        }
        TempDir dir;
        const std::string target = dir / "f";
        writeFile(target, "earlier");
        ::chmod(target.c_str(), 0640);
        if (row.target == Target::OtherOwner) ::chown(target.c_str(), kOtherUser, kOtherGroup);
        if (row.target == Target::SecondLink) ::link(target.c_str(), (dir / "other").c_str());
        const CapturedStream err(std::cerr);
        bool failedAtOnce = false, committed = false, happened = false;
        {
            const FailingCall failing(row.call, row.on, row.error);
            WholeFileWriter file(target);
            writeSample(file);
            failedAtOnce = file.failed();
            committed = file.commit();
            happened = failing.happened();
        }
        EXPECT_TRUE(happened) << "the call was made";
        EXPECT_FALSE(committed);
        EXPECT_EQ(failedAtOnce, row.atOnce);
        EXPECT_EQ(err.text(), "Cannot write " + target + ": " + row.reason + "\n");
        EXPECT_TRUE(readFile(target) == (row.kept ? "earlier" : sampleBytes()));
        EXPECT_EQ(namesIn(dir.path()), row.target == Target::SecondLink ? (Names{"f", "other"}) : Names{"f"});
    }
}

}  // namespace
