/*
 * Tests DirListing: refresh(path) fills dirs, files, roots and cwd, and changeDir moves the
 * process. Each test runs in a fresh mkdtemp directory, and the working directory saved in SetUp
 * is restored in TearDown, because some tests chdir. EnvValue sets or unsets one variable for the
 * lifetime of the object. The cases pin down byte-wise order with ".." first, hidden dot folders
 * left out while dot files stay, links sorted by their target, empty lists on a missing path,
 * roots built from USERPROFILE, HOME and "/", and an empty cwd when the path is too long.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dir_listing.h"

namespace fs = std::filesystem;

namespace {
using Names = std::vector<std::string>;

// A scratch directory; the working directory is put back afterwards.
class DirListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the directory it made.
        char pattern[] = "/tmp/volmesh_listing_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        cwdBefore = currentDirectory();
    }
    void TearDown() override
    {
        // Going back first means the next test never starts inside the removed root.
        ASSERT_EQ(chdir(cwdBefore.c_str()), 0);
        fs::remove_all(root);
    }
    // The temporary stream writes one byte and closes at the end of the statement.
    void touch(const std::string& rel) { std::ofstream(root + "/" + rel) << "x"; }
    void mkdir(const std::string& rel) { fs::create_directories(root + "/" + rel); }

    std::string root;
    std::string cwdBefore;
};

// Sets or unsets an environment variable for one test.
class EnvValue {
public:
    EnvValue(const char* name, const char* value) : name_(name)
    {
        // Remembers any previous value so the destructor can restore it; a null value unsets the
        // variable.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvValue()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};
}  // namespace

TEST_F(DirListingTest, SortsByteWiseAndHidesDotFolders)
{
    mkdir("b");
    mkdir("A");
    mkdir(".hidden");
    mkdir("a");
    touch(".profile");
    touch("Zed");
    touch("alpha");
    touch("al");
    DirListing l;
    l.refresh(root);
    // Byte-wise order puts upper case first ("A" before "a", "Zed" before "al") and a prefix
    // before its extensions ("al" before "alpha"). ".." always leads the folders.
    EXPECT_EQ(l.dirs, (Names{"..", "A", "a", "b"}));
    EXPECT_EQ(l.files, (Names{".profile", "Zed", "al", "alpha"}));
    // refresh leaves the process where it was, and l.cwd reports that directory.
    EXPECT_EQ(currentDirectory(), cwdBefore);
    EXPECT_EQ(std::string(l.cwd), cwdBefore);
}

TEST_F(DirListingTest, RelativePathResolvesAgainstWorkingDirectory)
{
    mkdir("top/one");
    mkdir("top/two");
    touch("top/file");
    ASSERT_EQ(chdir(root.c_str()), 0);
    DirListing l;
    l.refresh("top");
    EXPECT_EQ(l.dirs, (Names{"..", "one", "two"}));
    EXPECT_EQ(l.files, (Names{"file"}));
    // canonical is used because the path under /tmp may itself pass through a link.
    EXPECT_EQ(currentDirectory(), fs::canonical(root).string());
}

TEST_F(DirListingTest, LinksCountAsWhatTheyPointTo)
{
    mkdir("real");
    touch("f");
    fs::create_directory_symlink(root + "/real", root + "/linkdir");
    fs::create_symlink(root + "/f", root + "/linkfile");
    fs::create_symlink(root + "/missing", root + "/dangling");
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);  // probing it must not block
    DirListing l;
    l.refresh(root);
    // A link to a folder counts as a folder; a dangling link and the fifo both count as files.
    EXPECT_EQ(l.dirs, (Names{"..", "linkdir", "real"}));
    EXPECT_EQ(l.files, (Names{"dangling", "f", "linkfile", "pipe"}));
}

TEST_F(DirListingTest, MissingPathOrFileGivesEmptyListsButRootsAndCwd)
{
    touch("plain");
    for (const std::string& path : {root + "/nothing-here", root + "/plain"}) {
        DirListing l;
        // Stale entries show that refresh clears both lists even when it fails.
        l.files = {"stale"};
        l.dirs = {"stale"};
        l.refresh(path);
        EXPECT_TRUE(l.files.empty()) << path;
        EXPECT_TRUE(l.dirs.empty()) << path;
        ASSERT_FALSE(l.roots.empty());
        EXPECT_EQ(l.roots.back(), "/");
        EXPECT_EQ(std::string(l.cwd), cwdBefore);
        EXPECT_EQ(currentDirectory(), cwdBefore);
    }
}

TEST_F(DirListingTest, RootsFollowProfileAndHome)
{
    struct Case {
        const char* profile;
        const char* home;
        Names roots;
    };
    // Roots are USERPROFILE, then HOME, then "/"; a HOME equal to USERPROFILE, or HOME set to "/",
    // is listed only once.
    const Case cases[] = {
        {nullptr, nullptr, {"/"}},
        {"/profile", nullptr, {"/profile", "/"}},
        {nullptr, "/home/u", {"/home/u", "/"}},
        {"/home/u", "/home/u", {"/home/u", "/"}},
        {"/profile", "/home/u", {"/profile", "/home/u", "/"}},
        {nullptr, "/", {"/"}},
    };
    for (const Case& c : cases) {
        // Both objects are destroyed at the end of each pass, HOME first, so every case starts
        // from the original environment.
        EnvValue profile("USERPROFILE", c.profile);
        EnvValue home("HOME", c.home);
        DirListing l;
        l.refresh(root);
        EXPECT_EQ(l.roots, c.roots) << (c.profile ? c.profile : "-") << " " << (c.home ? c.home : "-");
    }
}

TEST_F(DirListingTest, ChangeDirMovesForGoodAndIgnoresFailure)
{
    mkdir("sub/inner");
    DirListing l;
    ASSERT_EQ(chdir(root.c_str()), 0);
    l.changeDir("sub");
    const std::string sub = fs::canonical(root + "/sub").string();
    EXPECT_EQ(std::string(l.cwd), sub);
    EXPECT_EQ(currentDirectory(), sub);
    EXPECT_EQ(l.dirs, (Names{"..", "inner"}));

    // A failed change keeps both the recorded directory and the listing.
    l.changeDir("does-not-exist");
    EXPECT_EQ(std::string(l.cwd), sub);
    EXPECT_EQ(l.dirs, (Names{"..", "inner"}));
}

TEST_F(DirListingTest, WorkingDirectoryLongerThanTheFieldLeavesItEmpty)
{
    std::string deep = root;
    // Adds 50-character components until the path passes 600 characters.
    while (deep.size() < 600) {
        deep += "/" + std::string(50, 'd');
        fs::create_directory(deep);
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    DirListing l;
    l.refresh(".");
    // A working directory too long for the cwd field leaves it empty, while the listing of the
    // empty directory still works.
    EXPECT_EQ(std::string(l.cwd), "");
    EXPECT_EQ(l.dirs, (Names{".."}));
}
