/*
 * Tests DicomReader1's indexing in its three stages: scanRoot gathers file paths into "pathArray",
 * groupSeries gathers the images into "seriesArray", and sortSeries orders each series by
 * InstanceNumber. The helpers flatten the index's name-space arrays into plain vectors so a whole
 * result can be compared at once. The tests fix the walk order, absolute paths, an unchanged
 * working directory and the end of symbolic-link loops. They also fix the text each stage throws
 * when the stage before it left its array out, and the exact stdout of sortSeries's gap and erase
 * reports.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "dicom_test_util.h"
#include "dir_listing.h"

using namespace dicomfx;
using namespace dicomtest;
namespace fs = std::filesystem;

namespace {
// Keeps each entry's "fullpath" in index order, so a comparison checks the scan order as well as
// the set of files.
std::vector<std::string> pathsOf(const varRef& index)
{
    std::vector<std::string> paths;
    for (const varRef& e : index["pathArray"].rNsa().items()) paths.push_back(e["fullpath"].rString());
    return paths;
}

std::vector<int> seriesNumbers(const varRef& index)
{
    std::vector<int> numbers;
    for (const varRef& s : index["seriesArray"].rNsa().items()) numbers.push_back(s["SeriesNumber"].rInt());
    return numbers;
}

std::vector<int> instanceNumbers(const varRef& series)
{
    std::vector<int> numbers;
    for (const varRef& im : series["images"].rNsa().items()) numbers.push_back(im["InstanceNumber"].rInt());
    return numbers;
}

varRef buildIndex(DicomReader1& reader, const std::string& dir)
{
    varRef index;
    index.create(tNameSpace);
    reader.buildIndex(dir, index);
    return index;
}

// A one-slice file of the given series and instance number.
void writeImage(const std::string& path, int series, int instance)
{
    // Eight by eight keeps each file small; firstInstance becomes the InstanceNumber of slice 0,
    // the only slice written.
    Phantom p;
    p.rows = p.cols = 8;
    p.seriesNumber = series;
    p.firstInstance = instance;
    // Creates the parent folders first so nested paths such as "a/1.dcm" can be written.
    fs::create_directories(fs::path(path).parent_path());
    writeSlice(path, p, 0);
}

// Returned when f throws nothing, so a missing throw fails as a text mismatch; only const char* is
// caught, and any other exception still ends the test.
const char* kCaught = "nothing thrown";
template <class F> std::string thrownText(F f)
{
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return kCaught;
}
}  // namespace

// Subfolders come before a folder's own files, and "deeper" before "h" inside sub2. The ".hid"
// folder is skipped but the ".dot" file is kept, and files are listed by name ("b" and "a" were
// written in that order) with ".dot" first.
TEST(ScanRoot, DepthFirstFilesAfterSubfoldersWorkingDirectoryKept)
{
    TempDir dir;
    const std::string root = fs::canonical(dir.path()).string();
    for (const char* f : {"b", "a", "sub1/f", "sub2/deeper/g", "sub2/h", ".hid/x", ".dot"}) {
        fs::create_directories(fs::path(root + "/" + f).parent_path());
        writeTextFile(root + "/" + f, "x");
    }
    const std::string before = currentDirectory();
    DicomReader1 reader;
    varRef index;
    index.create(tNameSpace);
    // The root is passed as given, but the expected paths use the canonical form, so scanRoot is
    // expected to resolve it.
    reader.scanRoot(dir.path(), index);
    EXPECT_EQ(pathsOf(index), (std::vector<std::string>{root + "/sub1/f", root + "/sub2/deeper/g", root + "/sub2/h",
                                                          root + "/.dot", root + "/a", root + "/b"}));
    EXPECT_EQ(currentDirectory(), before);
}

TEST(ScanRoot, RelativeDirectoryGivesAbsolutePaths)
{
    TempDir dir;
    writeTextFile(dir / "f", "x");
    const std::string before = currentDirectory();
    // Only the folder's name is passed, so it resolves only because the temporary folder lies
    // directly in /tmp.
    ASSERT_EQ(chdir("/tmp"), 0);
    DicomReader1 reader;
    varRef index;
    index.create(tNameSpace);
    reader.scanRoot(fs::path(dir.path()).filename().string(), index);
    EXPECT_EQ(pathsOf(index), std::vector<std::string>{fs::canonical(dir.path()).string() + "/f"});
    // The working directory must still be /tmp, not the one the test began in; the next line
    // restores that one.
    EXPECT_EQ(currentDirectory(), "/tmp");
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(ScanRoot, SymbolicLinkLoopsEndTheWalk)
{
    TempDir dir;
    const std::string root = fs::canonical(dir.path()).string();
    fs::create_directories(root + "/a/b");
    writeTextFile(root + "/a/b/f", "x");
    fs::create_directory_symlink(root, root + "/a/b/up");       // back to the top
    fs::create_directory_symlink(root + "/a", root + "/a/again");  // a second way in
    DicomReader1 reader;
    varRef index;
    index.create(tNameSpace);
    reader.scanRoot(root, index);
    // The two links reach the tree again by two routes, yet f is listed once and the walk ends.
    EXPECT_EQ(pathsOf(index), std::vector<std::string>{root + "/a/b/f"});
}

TEST(ScanRoot, NothingToScan)
{
    TempDir dir;
    fs::create_directories(dir / "empty/sub");
    writeTextFile(dir / "file", "x");
    const std::string before = currentDirectory();
    // An empty folder tree, a path that does not exist and a plain file: none of them yields
    // "pathArray", so groupSeries then throws.
    for (const std::string& path : {dir / "empty", dir / "absent", dir / "file"}) {
        DicomReader1 reader;
        varRef index;
        index.create(tNameSpace);
        reader.scanRoot(path, index);
        EXPECT_FALSE(index.exists("pathArray")) << path;
        EXPECT_EQ(thrownText([&] { reader.groupSeries(index); }), "[pathArray] not found") << path;
        EXPECT_EQ(currentDirectory(), before);
    }
}

TEST(GroupSeries, SeriesInTheOrderFirstMetImagesSorted)
{
    TempDir dir;
    // Depth first: "a" (series 5), then "b" (series 2 and 5), then the top folder (series 9).
    writeImage(dir / "a/1.dcm", 5, 3);
    writeImage(dir / "a/2.dcm", 5, 1);
    writeImage(dir / "b/1.dcm", 2, 1);
    writeImage(dir / "b/2.dcm", 5, 2);
    writeImage(dir / "top1.dcm", 9, 8);
    writeImage(dir / "top2.dcm", 9, 7);
    // Listed in pathArray, which is why seven paths are counted, but it joins no series.
    writeTextFile(dir / "readme.txt", "not an image");
    DicomReader1 reader;
    testing::internal::CaptureStdout();
    const varRef index = buildIndex(reader, dir.path());
    // Each series' instance numbers run without a gap once sorted (1 to 3, 1, and 7 to 8), so
    // sortSeries prints no report.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pathsOf(index).size(), 7u);
    EXPECT_EQ(seriesNumbers(index), (std::vector<int>{5, 2, 9}));
    const cNameSpaceArray& series = index["seriesArray"].rNsa();
    EXPECT_EQ(instanceNumbers(series[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(instanceNumbers(series[1]), (std::vector<int>{1}));
    EXPECT_EQ(instanceNumbers(series[2]), (std::vector<int>{7, 8}));
    // After sorting, instance 1 of series 5 comes first, and it is the file a/2.dcm.
    const varRef& first = series[0]["images"][0];
    EXPECT_EQ(first["eventType"].rInt(), int(STEP_DATA));
    EXPECT_EQ(first["fullpath"].rString(), fs::canonical(dir / "a/2.dcm").string());
    EXPECT_FALSE(first.exists("data"));  // the index holds no pixels
}

TEST(GroupSeries, NoAcceptableFile)
{
    TempDir dir;
    writeTextFile(dir / "a.txt", "x");
    DicomReader1 reader;
    varRef index;
    index.create(tNameSpace);
    reader.scanRoot(dir.path(), index);
    reader.groupSeries(index);
    // With no image accepted, groupSeries adds no "seriesArray", and sortSeries then throws for
    // it.
    EXPECT_FALSE(index.exists("seriesArray"));
    EXPECT_EQ(thrownText([&] { reader.sortSeries(index); }), "[seriesArray] not found");
}

TEST(SortSeries, GapReportAndStrictErase)
{
    struct Case {
        std::vector<std::vector<int>> series;  // instance numbers per series, in file order
        bool strict;
        std::vector<std::vector<int>> sorted;
        std::string out;
    };
    // The report sortSeries prints when a sorted image's number differs from minNum plus its
    // place: in 1, 2, 4 the image at place 2 holds 4 where 1 + 2 = 3 is due.
    const std::string gap4 = "Error Image Missied \"Error Image Missied\"\n"
                             "              4 images[im][\"InstanceNumber\"].rInt()\n"
                             "              3 minNum+im\n";
    // With reject set, a series of fewer than two images is erased, with one "Less 2 erase" line
    // for each; without it, such a series is kept. A gap is reported but kept in both modes. In
    // the 70000 case the search for the smallest number starts at 65535, so minNum is 65535 and
    // the first image, 70000, is reported. Negative numbers sort with no report.
    const Case cases[] = {
        {{{3, 1, 2}}, false, {{1, 2, 3}}, ""},
        {{{4, 1, 2}}, false, {{1, 2, 4}}, gap4},
        {{{4, 1, 2}}, true, {{1, 2, 4}}, gap4},
        {{{6}, {2, 1}}, true, {{1, 2}}, "   Less 2 erase \"Less 2 erase\"\n"},
        {{{6}, {2, 1}}, false, {{6}, {1, 2}}, ""},
        {{{6}, {9}}, true, {}, "   Less 2 erase \"Less 2 erase\"\n   Less 2 erase \"Less 2 erase\"\n"},
        // The smallest number is looked for from 65535 down only.
        {{{70001, 70000}},
         false,
         {{70000, 70001}},
         "Error Image Missied \"Error Image Missied\"\n"
         "          70000 images[im][\"InstanceNumber\"].rInt()\n"
         "          65535 minNum+im\n"},
        {{{-1, -3, -2}}, false, {{-3, -2, -1}}, ""},
    };
    for (const Case& c : cases) {
        varRef index;
        index.create(tNameSpace);
        // The index is built by hand, so sortSeries sees exactly these instance numbers with no
        // files behind them.
        index.add("seriesArray", cNameSpaceArray());
        for (const auto& numbers : c.series) {
            varRef s;
            s.create(tNameSpace);
            s.add("images", cNameSpaceArray());
            s.add("SeriesNumber", 1);
            for (int n : numbers) {
                varRef im;
                im.create(tNameSpace);
                im.add("InstanceNumber", n);
                s["images"].rNsa().push_back(im);
            }
            index["seriesArray"].rNsa().push_back(s);
        }
        DicomReader1 reader;
        reader.reject = c.strict;
        testing::internal::CaptureStdout();
        reader.sortSeries(index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        std::vector<std::vector<int>> sorted;
        for (const varRef& s : index["seriesArray"].rNsa().items()) sorted.push_back(instanceNumbers(s));
        EXPECT_EQ(sorted, c.sorted);
    }
}
