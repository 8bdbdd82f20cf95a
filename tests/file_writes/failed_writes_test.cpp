// The program's writers (the junk-set export as DirectX text and as OBJ, the
// series file) given a place they cannot write, each in a forked child in the
// place's folder: the earlier file keeps its bytes, nothing else is left in
// the folder, one line on standard error names the file and the reason, and
// no success is shown. A good write gives the bytes it always gave, also in
// place where a new file could not stand for the earlier one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "failed_write.h"
#include "forked_run.h"
#include "memory_bio.h"
#include "mesh_export.h"
#include "meshfiles_fixtures.h"
#include "series_dump_file.h"
#include "step_chain.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A junk grid of whole-number vertices, (i, j, i * j % 7) at j * kGrid + i;
// with 2500 vertices it is exported as it is (no weld), in this order.
constexpr int kGrid = 50;

varRef junkGrid()
{
    std::vector<float> xyz;
    std::vector<int> faces;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            xyz.insert(xyz.end(), {float(i), float(j), float(i * j % 7)});
            const int v = j * kGrid + i;
            if (i + 1 < kGrid && j + 1 < kGrid) faces.insert(faces.end(), {v, v + 1, v + kGrid, v + 1, v + kGrid + 1, v + kGrid});
        }
    varRef record = meshRecord(xyz, faces);
    record.add("disablePaint", 1);
    return meshTree({record});
}

// The files the writers have always made of the grid, built line by line.
std::string gridText(bool directX)
{
    const varRef grid = junkGrid()["meshes"][0];
    const std::vector<float> xyz = arrayValues<float>(grid, "vert");
    const std::vector<int> faces = arrayValues<int>(grid, "verti");
    const size_t n = xyz.size() / 3, m = faces.size() / 3;
    std::string text = directX ? kXFileHead + "Mesh Patient-1 {\n" + std::to_string(n) + ";\n" : "g patient1 \n";
    for (size_t v = 0; v < n; ++v) {
        std::string line = directX ? "" : "v ";
        for (int k = 0; k < 3; ++k) line += std::to_string(int(xyz[3 * v + k])) + (directX ? ";" : " ");
        text += line + (directX ? (v + 1 < n ? ",\n" : ";\n") : "\n");
    }
    if (directX) text += std::to_string(m) + ";\n";
    for (size_t f = 0; f < m; ++f) {
        const int* c = &faces[3 * f];
        if (directX)
            text += "3;" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ";" +
                    (f + 1 < m ? ",\n" : ";\n");
        else
            text += "f " + std::to_string(c[0] + 1) + " " + std::to_string(c[1] + 1) + " " + std::to_string(c[2] + 1) +
                    " \n";
    }
    return directX ? text + "} \n} \n" : text;
}

// A series of eight 128 x 128 slices, far larger than the writer's buffer.
struct Series {
    varRef head, end;
    std::vector<varRef> slices;
};

Series series()
{
    Series s;
    s.head.create(tNameSpace);
    s.head.add("eventType", static_cast<int>(STEP_HEAD));
    s.head.add("dataX", 128);
    s.head.add("dataY", 128);
    for (int z = 0; z < 8; ++z) {
        varRef slice;
        slice.create(tNameSpace);
        slice.add("eventType", static_cast<int>(STEP_DATA));
        slice.add("data", cArray(tUshort, 128, 128, 1));
        uint16_t* samples = slice["data"].rCa().ptr<uint16_t>();
        for (int i = 0; i < 128 * 128; ++i) samples[i] = uint16_t(i * 7 + z);
        s.slices.push_back(slice);
    }
    s.end.create(tNameSpace);
    s.end.add("eventType", static_cast<int>(STEP_END));
    return s;
}

// The blocks of the series, as the value-tree writer puts them in any stream.
std::string seriesBlocks(const Series& s)
{
    MemoryBIO io;
    s.head.write(io);
    for (const varRef& slice : s.slices) slice.write(io);
    s.end.write(io);
    return std::string(io.bytes().begin(), io.bytes().end());
}

struct Writer {
    std::string name;      // what it writes in the working directory
    std::string doneMark;  // printed after a good write only ("" for none)
    std::function<void()> write;
    std::string golden;    // the bytes of a good write
};

std::vector<Writer> writers()
{
    const Series s = series();
    return {
        {"res.x", "SaveAsX::", [] { varRef root = junkGrid(); SaveAsX(root); }, gridText(true)},
        {"res.obj", "SaveAsObj::", [] { varRef root = junkGrid(); SaveAsObj(root); }, gridText(false)},
        {"series.vms", "", [s] { writeSeriesDumpFile("series.vms", s.head, s.slices, s.end); }, seriesBlocks(s)},
    };
}

enum class Place { Writable, MissingFolder, ReadOnlyFolder, ReadOnlyFolderEarlier, HardLinked, FileSizeLimit, DevFull };

struct PlaceCase {
    Place place;
    const char* label;
    const char* reason;  // the system's text in the message; "" for a good write
    mode_t mode;         // of the file after a good write
};

const PlaceCase kPlaces[] = {
    {Place::Writable, "writable", "", 0640},
    {Place::MissingFolder, "missing folder", "No such file or directory", 0},
    {Place::ReadOnlyFolder, "new file, read-only folder", "Permission denied", 0},
    {Place::ReadOnlyFolderEarlier, "earlier file anyone may write, read-only folder", "", 0666},
    {Place::HardLinked, "earlier file with a second link", "", 0640},
    {Place::FileSizeLimit, "fails part way", "File too large", 0},
    {Place::DevFull, "name links to /dev/full", "No space left on device", 0},
};

const std::string kEarlier = "the earlier file\n";

bool readOnlyFolder(Place place) { return place == Place::ReadOnlyFolder || place == Place::ReadOnlyFolderEarlier; }

// The folder of a row as the parent makes it: an earlier file (in a read-only
// folder, one that anyone may write), a second name for it, or a link to /dev/full.
void prepare(const std::string& folder, const std::string& name, Place place)
{
    fs::create_directories(folder);
    const std::string file = folder + "/" + name;
    if (place == Place::DevFull) {
        fs::create_symlink("/dev/full", file);
    } else if (place != Place::MissingFolder && place != Place::ReadOnlyFolder) {
        writeFile(file, kEarlier);
        ::chmod(file.c_str(), place == Place::ReadOnlyFolderEarlier ? 0666 : 0640);
    }
    if (place == Place::HardLinked) fs::create_hard_link(file, folder + "/other");
    if (readOnlyFolder(place)) ::chmod(folder.c_str(), 0555);
}

// In the child: the working directory made into the row's place, then the write.
std::string writeIn(const std::string& folder, const Writer& w, Place place)
{
    if (::chdir(folder.c_str()) != 0) return "no folder";
    bool ready = true;
    if (place == Place::MissingFolder) ready = ::rmdir(folder.c_str()) == 0;
    if (readOnlyFolder(place)) ready = runAsNobody();
    if (place == Place::FileSizeLimit) ready = limitFileSize(w.golden.size() / 2);
    if (!ready) return "no set-up";
    return outcomeReport(w.write);
}

TEST(FailedWrites, EachWriterKeepsTheEarlierFileAndSaysWhy)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);  // for the child that runs as nobody
    const std::vector<Writer> all = writers();
    struct Row {
        const Writer* writer;
        const PlaceCase* place;
        std::string folder;
    };
    std::vector<Row> rows;
    std::vector<std::function<std::string()>> jobs;
    for (const Writer& w : all)
        for (const PlaceCase& p : kPlaces) {
            const std::string folder = dir / (w.name + "_" + std::to_string(rows.size()));
            prepare(folder, w.name, p.place);
            rows.push_back({&w, &p, folder});
            jobs.push_back([folder, &w, &p] { return writeIn(folder, w, p.place); });
        }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, 60);

    for (size_t i = 0; i < rows.size(); ++i) {
        const Writer& w = *rows[i].writer;
        const Place place = rows[i].place->place;
        const std::string file = rows[i].folder + "/" + w.name;
        const Names names = place == Place::HardLinked ? Names{"other", w.name} : Names{w.name};
        SCOPED_TRACE(w.name + ", " + rows[i].place->label);
        ::chmod(rows[i].folder.c_str(), 0755);
        ASSERT_TRUE(runs[i].ended);
        const WriteOutcome o = outcomeOf(runs[i].report);
        if (*rows[i].place->reason == '\0') {
            EXPECT_TRUE(readFile(file) == w.golden) << "the bytes a good write always gave";
            if (place == Place::HardLinked) {
                EXPECT_TRUE(readFile(rows[i].folder + "/other") == w.golden) << "the other name sees the new bytes";
            }
            EXPECT_EQ(statOf(file).st_mode & 07777, rows[i].place->mode) << "the earlier file's mode";
            EXPECT_EQ(o.err, "");
            EXPECT_EQ(o.thrown, "");
            if (!w.doneMark.empty()) {
                EXPECT_NE(o.out.find(w.doneMark), std::string::npos) << o.out;
            }
            EXPECT_EQ(namesIn(rows[i].folder), names);
            continue;
        }
        EXPECT_EQ(o.err, "Cannot write " + w.name + ": " + rows[i].place->reason + "\n");
        if (w.doneMark.empty()) {
            EXPECT_EQ(o.thrown, "Write Error") << "the series file is not taken for written";
        } else {
            EXPECT_EQ(o.out.find(w.doneMark), std::string::npos) << o.out;
        }
        if (place == Place::MissingFolder) {
            EXPECT_FALSE(fs::exists(rows[i].folder));
            continue;
        }
        if (place == Place::ReadOnlyFolder) {
            EXPECT_EQ(namesIn(rows[i].folder), Names{});
            continue;
        }
        if (place == Place::DevFull) {
            EXPECT_EQ(fs::read_symlink(file), "/dev/full");
            EXPECT_TRUE(fs::is_character_file("/dev/full"));
        } else {
            EXPECT_EQ(readFile(file), kEarlier);
        }
        EXPECT_EQ(namesIn(rows[i].folder), Names{w.name});
    }
}

}  // namespace
