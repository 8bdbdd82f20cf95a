// What a new file renamed over the target could not keep is kept by writing in
// place: another user's owner and group, a group the writer is not in, a
// second link, a folder where the writer cannot make a file. Every row is
// written by a child that runs as user A (also in group G) as another user
// would meet it; root in the parent sets the files and folders up.
#include "whole_file_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "failed_write.h"
#include "file_bytes.h"
#include "forked_run.h"
#include "temp_dir.h"
#include "writer_sample.h"

namespace {

using Names = std::vector<std::string>;

constexpr uid_t kA = 65534;  // the writer
constexpr gid_t kAGroup = 65534;
constexpr gid_t kShared = 65531;  // A and B are in it
constexpr uid_t kB = 65533;
constexpr gid_t kBGroup = 65533;
constexpr gid_t kForeign = 65530;  // A is not in it

enum class Folder { OwnedByA, NotWritable, Sticky };

struct Row {
    const char* name;
    Folder folder;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool secondLink;
    bool inPlace;  // the same file afterwards, not a new one renamed over it
};

const Row kRows[] = {
    {"own file", Folder::OwnedByA, kA, kAGroup, 0640, false, false},
    {"own file, a group of the writer's", Folder::OwnedByA, kA, kShared, 0660, false, false},
    {"own file, a group the writer is not in", Folder::OwnedByA, kA, kForeign, 0644, false, true},
    {"another user's file the group may write", Folder::OwnedByA, kB, kShared, 0664, false, true},
    {"own file, folder not writable", Folder::NotWritable, kA, kAGroup, 0644, false, true},
    {"another user's file in a sticky folder", Folder::Sticky, kB, kBGroup, 0666, false, true},
    {"own file in a sticky folder", Folder::Sticky, kA, kAGroup, 0600, false, false},
    {"a file with a second link", Folder::OwnedByA, kA, kAGroup, 0644, true, true},
};

void prepare(const std::string& folder, const Row& row)
{
    ::mkdir(folder.c_str(), 0755);
    const std::string file = folder + "/f";
    writeFile(file, "earlier");
    if (row.secondLink) ::link(file.c_str(), (folder + "/other").c_str());
    ::chown(file.c_str(), row.owner, row.group);
    ::chmod(file.c_str(), row.mode);
    if (row.folder == Folder::Sticky) {
        ::chmod(folder.c_str(), 01777);
    } else {
        ::chown(folder.c_str(), kA, kAGroup);
        ::chmod(folder.c_str(), row.folder == Folder::NotWritable ? 0555 : 0755);
    }
}

TEST(WholeFileWriter, WhatANewFileCouldNotKeepIsWrittenInPlace)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the rows are written as other users, which takes root to set up";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::vector<std::string> folders;
    std::vector<ino_t> inodes;
    std::vector<std::function<std::string()>> jobs;
    for (const Row& row : kRows) {
        const std::string folder = dir / ("row" + std::to_string(folders.size()));
        prepare(folder, row);
        folders.push_back(folder);
        inodes.push_back(statOf(folder + "/f").st_ino);
        jobs.push_back([folder] {
            if (!runAs(kA, kAGroup, {kShared})) return std::string("no set-up");
            return outcomeReport([&] {
                WholeFileWriter file(folder + "/f");
                writeSample(file);
                if (!file.commit()) throw "not committed";
            });
        });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, 60);
    const std::string sample = sampleBytes();
    for (size_t i = 0; i < folders.size(); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(runs[i].ended);
        const WriteOutcome o = outcomeOf(runs[i].report);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.thrown, "");
        const std::string file = folders[i] + "/f";
        EXPECT_TRUE(readFile(file) == sample);
        const struct stat st = statOf(file);
        EXPECT_EQ(st.st_uid, row.owner);
        EXPECT_EQ(st.st_gid, row.group);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        EXPECT_EQ(st.st_ino == inodes[i], row.inPlace) << "written in place";
        if (row.secondLink) {
            EXPECT_EQ(st.st_nlink, 2u);
            EXPECT_TRUE(readFile(folders[i] + "/other") == sample) << "the other name sees the new bytes";
        }
        EXPECT_EQ(namesIn(folders[i]), row.secondLink ? (Names{"f", "other"}) : Names{"f"});
    }
}

}  // namespace
