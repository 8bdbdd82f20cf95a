#include "run_coverage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kMarch = " fThesh\n";
constexpr const char* kMeshCount = " root[\"meshes\"].rNsa().size()\n";
constexpr const char* kDialog = "\nCurrent=";
constexpr const char* kRead = " dicomRead\n";
constexpr const char* kReadTrace = "Dicom Read \"Dicom Read\"\n";
constexpr const char* kMessInit = "Mess Init \"Mess Init\"\n";
constexpr const char* kImagesRead = " images OK";
constexpr const char* kCachedRead = "rInit::entry ";
constexpr const char* kEventName = "event::eventName <tString> = ";

// The line holding position `at`.
std::string lineAt(const std::string& text, size_t at)
{
    const size_t begin = text.rfind('\n', at);
    const size_t first = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(first, text.find('\n', at) - first);
}

// True when the last event record dumped before `at` is the Enter key.
bool afterEnter(const std::string& out, size_t at)
{
    const size_t name = out.rfind(kEventName, at);
    if (name == std::string::npos) return false;
    const size_t end = out.find("\n\n", name);
    const std::string record = out.substr(name, end == std::string::npos ? std::string::npos : end - name);
    return lineAt(record, 0) == std::string(kEventName) + "EVENT_KEYBOARD" &&
           record.find("\nevent::key <tInt> = 13\n") != std::string::npos;
}

// True when the read whose " dicomRead" line is at `at` ends with its images
// read, before the next read starts.
bool readWhole(const std::string& out, size_t at)
{
    return out.find(kImagesRead, at) < out.find(kRead, at + 1);
}

// True when the read at `at` is the one the dialog's "OK" starts: its trace
// comes right after a message box opened ("Load Dicom!"; the start-up read
// has none) and it scans the directory afresh (a series button's re-read
// dumps its "rInit::" request first).
bool dialogRead(const std::string& out, size_t at)
{
    const size_t trace = out.rfind(kReadTrace, at);
    if (trace == std::string::npos || out.find(kCachedRead, trace) < at) return false;
    const size_t box = out.rfind(kMessInit, trace);
    // The trace's own line is padded with blanks.
    return box != std::string::npos && out.find_first_not_of(' ', box + std::strlen(kMessInit)) == trace;
}

}  // namespace

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

RunCoverage runCoverage(const std::string& out)
{
    RunCoverage c;
    for (size_t at = out.find(kMarch); at != std::string::npos; at = out.find(kMarch, at + 1)) {
        ++c.marches;
        if (!afterEnter(out, at)) ++c.menuMarches;
    }
    for (size_t at = out.find(kMeshCount); at != std::string::npos; at = out.find(kMeshCount, at + 1))
        c.mostMeshes = std::max(c.mostMeshes, std::atoi(lineAt(out, at).c_str()));

    c.dialogs = occurrences(out, kDialog);
    const size_t opened = out.find(kDialog);
    if (opened != std::string::npos)
        for (size_t at = out.find(kRead, opened); at != std::string::npos; at = out.find(kRead, at + 1))
            if (dialogRead(out, at) && readWhole(out, at)) ++c.dialogLoads;

    c.seriesReads = occurrences(out, kImagesRead);
    for (size_t at = out.find(kCachedRead); at != std::string::npos; at = out.find(kCachedRead, at + 1)) {
        const size_t read = out.find(kRead, at);
        if (read == std::string::npos) break;
        if (readWhole(out, read)) ++c.rereads;
    }
    return c;
}

std::ostream& operator<<(std::ostream& os, const RunCoverage& c)
{
    return os << "marches " << c.marches << " (" << c.menuMarches << " from the panel), most meshes " << c.mostMeshes
              << ", dialogs " << c.dialogs << " (" << c.dialogLoads << " loaded through OK), series read "
              << c.seriesReads << ", re-read " << c.rereads;
}
