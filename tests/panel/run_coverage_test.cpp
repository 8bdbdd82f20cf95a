// Reading what a run reached from the program's standard output: pieces of
// it as the program prints them, alone and put together.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "run_coverage.h"

namespace {

// Builds one event dump the way the program prints it: the name line, the type line, the given
// fields, then an empty line. afterEnter reads a record from its name line up to the first blank
// line.
std::string record(const std::string& name, const std::string& fields)
{
    return "event::elapsed <tInt> = 40\nevent::eventName <tString> = " + name + "\nevent::eventType <tInt> = 4098\n" +
           fields + "\n";
}

// Only this record counts as Enter: a keyboard event with key 13. kKeyA has a different key, and
// kUp has key 13 under EVENT_SKEYBOARD, so a march after either of them counts as a panel march.
const std::string kEnter = record("EVENT_KEYBOARD", "event::key <tInt> = 13\nevent::mod <tInt> = 0\n");
const std::string kKeyA = record("EVENT_KEYBOARD", "event::key <tInt> = 97\nevent::mod <tInt> = 0\n");
const std::string kUp = record("EVENT_SKEYBOARD", "event::key <tInt> = 13\nevent::mod <tInt> = 0\n");
const std::string kFrame = record("EVENT_DISPLAY", "");

// A march's trace as printed. It opens with a message-box line, and setw(15) pads the level and
// the mesh count, so a blank comes before " fThesh" and the count line starts with spaces. atoi
// skips those spaces, so march(-450, 4) gives mostMeshes 4.
std::string march(int level, int meshes)
{
    std::ostringstream s;
    s << "      Mess Init \"Mess Init\"\n" << std::setw(15) << level << " fThesh\n          33676 size\n"
      << "March time 17 ms\n" << std::setw(15) << meshes << " root[\"meshes\"].rNsa().size()\n"
      << "        1616715 meshSt->root.calcStoreSize()\n";
    return s.str();
}

// Who starts a read: the start-up input, the dialog's "OK" (from a message
// box) or a series button (from a message box, on the cached scan).
enum class From { StartUp, DialogOk, SeriesButton };

// A read's trace. A start-up read has no message-box line, and a series-button read prints
// "rInit::" lines between the padded trace and " dicomRead", so it counts as a re-read rather than
// a dialog load. A whole read ends with " images OK"; otherwise it ends with a status failure.
std::string read(From from, bool whole)
{
    std::string s = from == From::StartUp ? "" : "      Mess Init \"Mess Init\"\n";
    s += "     Dicom Read \"Dicom Read\"\n";
    if (from == From::SeriesButton)
        s += "rInit::entry <tInt> = 2\nrInit::filename <tString> = /tmp/head\nrInit::reject <tInt> = 1\n";
    s += "DicomReader1\n 0x5598ca0f0600 dicomRead\nIIIIII\n";
    s += whole ? "read 32 images OK\n" : "image->getStatus() != EIS_Normal\n";
    return s + "~DicomReader1\n";
}

// Starts with a newline so that it matches "\nCurrent="; the directory listing after it is free
// text.
const std::string kDialog = "\nCurrent=/tmp/run/d16\n..\nempty\nsmall";

struct Case {
    const char* what;
    std::string out;
    // Filled in declaration order: marches, menuMarches, mostMeshes, dialogs, dialogLoads,
    // seriesReads, rereads.
    RunCoverage expected;
};

TEST(RunCoverage, ReadsMarchesMeshesDialogsAndLoadsFromTheOutput)
{
    // Example: "a dialog, then a series button" gives one dialog, one whole read and one re-read,
    // but no dialog load, because the rInit lines lie between the trace and the read. A load
    // printed before the first "\nCurrent=" is never a dialog load, since the search for dialog
    // loads starts there.
    const Case cases[] = {
        {"nothing", "", {}},
        {"start-up read", read(From::StartUp, true), {0, 0, 0, 0, 0, 1, 0}},
        {"Enter", kEnter + march(-450, 4), {1, 0, 4, 0, 0, 0, 0}},
        {"an entry in a frame", kFrame + march(200, 7), {1, 1, 7, 0, 0, 0, 0}},
        {"an entry in another key's pass", kKeyA + march(-400, 3), {1, 1, 3, 0, 0, 0, 0}},
        {"a special key 13 is no Enter", kUp + march(-400, 3), {1, 1, 3, 0, 0, 0, 0}},
        {"an empty march", kEnter + march(3000, 0), {1, 0, 0, 0, 0, 0, 0}},
        {"the most meshes", kEnter + march(-450, 4) + kFrame + march(200, 12) + kEnter + march(900, 2),
         {3, 1, 12, 0, 0, 0, 0}},
        {"a dialog left open", kDialog + kFrame + kEnter, {0, 0, 0, 1, 0, 0, 0}},
        {"a dialog, then a march", kDialog + kFrame + kEnter + march(-450, 4), {1, 0, 4, 1, 0, 0, 0}},
        {"a dialog, then its load", kDialog + kFrame + read(From::DialogOk, true), {0, 0, 0, 1, 1, 1, 0}},
        {"a dialog, then its failed load", kDialog + kFrame + read(From::DialogOk, false), {0, 0, 0, 1, 0, 0, 0}},
        {"a dialog, then a series button", kDialog + kFrame + read(From::SeriesButton, true), {0, 0, 0, 1, 0, 1, 1}},
        {"a load before any dialog", read(From::DialogOk, true) + kDialog, {0, 0, 0, 1, 0, 1, 0}},
        {"a march's box, then a start-up read", march(-450, 4) + read(From::StartUp, true) + kDialog,
         {1, 1, 4, 1, 0, 1, 0}},
        {"a march before a dialog", kEnter + march(-450, 4) + kDialog, {1, 0, 4, 1, 0, 0, 0}},
        {"two dialogs, one loaded", kDialog + read(From::DialogOk, false) + kDialog + read(From::DialogOk, true),
         {0, 0, 0, 2, 1, 1, 0}},
        {"a re-read", read(From::StartUp, true) + kFrame + read(From::SeriesButton, true), {0, 0, 0, 0, 0, 2, 1}},
        {"a failed re-read", read(From::SeriesButton, false), {0, 0, 0, 0, 0, 0, 0}},
        {"a failed re-read, then a load", read(From::SeriesButton, false) + read(From::StartUp, true),
         {0, 0, 0, 0, 0, 1, 0}},
        {"two re-reads", read(From::SeriesButton, true) + read(From::SeriesButton, true), {0, 0, 0, 0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        const RunCoverage got = runCoverage(c.out);
        // Comparing the printed forms checks all seven fields at once and shows both sets of
        // values in a failure message.
        std::ostringstream g, e;
        g << got;
        e << c.expected;
        EXPECT_EQ(g.str(), e.str()) << c.what;
        EXPECT_EQ(got.mostMeshes, c.expected.mostMeshes) << c.what;
    }
}

}  // namespace
