// BIOfs: value-tree files on disk.
#include "bio.h"
#include "test_support.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each test gets a file in gtest's temp folder named from the process id and test name, so
// concurrent runs and different tests never share a file. TearDown removes the file and ignores
// the error when it was never created.
class FileStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        path = testing::TempDir() + "bio_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Reads the whole file as bytes, and returns empty when it cannot be opened.
    std::string contents() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string path;
};

TEST_F(FileStreamTest, WritingReplacesAnExistingFile)
{
    // Leaves a 100-byte file in place, so the check shows that opening for writing truncates it.
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    {
        // The inner scope closes the stream before the file is read back.
        BIOfs out(path.c_str(), true);
        out.write("abc", 3);
    }
    EXPECT_EQ(contents(), "abc");
}

TEST_F(FileStreamTest, TreesRoundTripThroughAFile)
{
    varRef tree;
    tree.create(tNameSpace);
    tree.add("name", std::string("ROOT"));
    tree.add("vert", cArray(tFloat, 3, 1000, 1));
    // 3 × 1000 floats make index 2999 the last element, so its value shows the whole payload
    // arrived.
    tree["vert"].rCa().ptr<float>()[2999] = 7.5f;
    varRef second;
    second.create(tNameSpace);
    second.add("n", 2);
    {
        BIOfs out(path.c_str(), true);
        tree.write(out);
        second.write(out);
    }
    // Blocks are written back to back with nothing between them, so the file size is exactly the
    // sum of each tree's calcStoreSize.
    EXPECT_EQ(contents().size(), tree.calcStoreSize() + second.calcStoreSize());

    BIOfs in(path.c_str(), false);
    // remaining counts the bytes left to read, here the whole file just after opening.
    EXPECT_EQ(in.remaining(), int64_t(contents().size()));
    varRef back;
    back.read(in);
    EXPECT_EQ(back["name"].rString(), "ROOT");
    EXPECT_EQ(back["vert"].rCa().ptr<float>()[2999], 7.5f);
    back.read(in);
    EXPECT_EQ(back["n"].rInt(), 2);
    EXPECT_EQ(in.remaining(), 0);
    // After both blocks are read, remaining is 0 and a third tree read throws rather than
    // returning an empty tree.
    EXPECT_EQ(thrownText([&] { back.read(in); }), "Read Error") << "reading past the last block must throw";
}

TEST_F(FileStreamTest, MissingFileTransfersNothingWithoutThrowing)
{
    const std::string missing = path + "_missing";
    BIOfs in(missing.c_str(), false);
    char buffer[4] = {'k', 'e', 'e', 'p'};
    // On an unopened file a raw read throws nothing, leaves the buffer untouched and leaves good()
    // false.
    in.read(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "keep");
    EXPECT_FALSE(in.good());

    varRef r;
    EXPECT_EQ(thrownText([&] { r.read(in); }), "Read Error") << "a tree from a missing file must not read";
}

TEST_F(FileStreamTest, TreeWrittenToAFileThatDidNotOpenIsAnError)
{
    varRef tree;
    tree.create(tNameSpace);
    tree.add("n", 1);
    const std::string inMissingFolder = path + "_no_such_folder/file";
    // Opening inside a folder that does not exist fails without throwing; the failure only
    // surfaces when the tree is written.
    BIOfs out(inMissingFolder.c_str(), true);
    EXPECT_EQ(thrownText([&] { tree.write(out); }), "Write Error") << "a lost block must not pass as written";
}

TEST_F(FileStreamTest, ShortReadKeepsTheRestOfTheBuffer)
{
    std::ofstream(path, std::ios::binary) << "ab";
    BIOfs in(path.c_str(), false);
    char buffer[4] = {'1', '2', '3', '4'};
    // With only 2 bytes in the file, the first two buffer bytes are replaced and the last two keep
    // their old contents.
    in.read(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "ab34");
    EXPECT_FALSE(in.good());
}

}  // namespace
