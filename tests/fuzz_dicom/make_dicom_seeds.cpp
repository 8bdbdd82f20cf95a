// Writes seeds for fuzz_dicom_read into DIR, each in the target's input
// format: the seeds of dicom_fuzz_seeds.h (phantom series, hostile files,
// small files of hostile structure, overlays, LUTs, fragments and values) up
// to the fuzz run's 1 MiB, then each legal but unusual file alone.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "dicom_fuzz_seeds.h"
#include "dicom_input_files.h"
#include "dicom_unusual.h"
#include "file_bytes.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dicom_seeds DIR\n");
        return 1;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    for (const dicomfx::DicomSeed& s : dicomfx::dicomSeeds()) {
        dicomfx::TempDir dir;
        const std::vector<std::string> paths = s.write(dir.path());
        if (!dicomfx::fitsSeed(paths)) continue;
        std::vector<std::string> files;
        for (const std::string& path : paths) files.push_back(readFile(path));
        writeFile(out + "/" + s.name, joinDicomInput(s.flags, files));
    }
    int n = 0;
    dicomfx::forEachSmallUnusualFile([&](const dicomfx::UnusualFile&, const std::string& path) {
        writeFile(out + "/unusual_" + std::to_string(n++), joinDicomInput(0, {readFile(path)}));
    });
    return 0;
}
