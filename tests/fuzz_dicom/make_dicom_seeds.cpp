// Writes seeds for the DICOM fuzz targets into DIR.
//
// make_dicom_seeds DIR: for fuzz_dicom_read, each in its input format
// (dicom_input_files.h): the seeds of dicom_fuzz_seeds.h (phantom series,
// hostile files, small files of hostile structure, overlays, LUTs, fragments
// and values) up to the fuzz run's 1 MiB, then each legal but unusual file
// alone.
//
// make_dicom_seeds --files DIR: for fuzz_dicom_canonical, plain files: each
// legal file (dicom_legal_files.h) and each seed of dicom_fuzz_seeds.h that
// is one file, up to 1 MiB.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "dicom_fuzz_seeds.h"
#include "dicom_input_files.h"
#include "dicom_legal_files.h"
#include "dicom_unusual.h"
#include "file_bytes.h"

namespace {
std::string fileName(const std::string& name)
{
    std::string out;
    for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return out;
}

void writeInputs(const std::string& out)
{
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
}

void writeFiles(const std::string& out)
{
    int n = 0;
    for (const dicomfx::LegalFile& f : dicomfx::legalFiles()) {
        dicomfx::TempDir dir;
        const std::string path = dir / "f.dcm";
        f.write(path);
        if (std::filesystem::file_size(path) <= dicomfx::kMostSeedBytes)
            std::filesystem::copy_file(path, out + "/legal_" + std::to_string(n++) + "_" + fileName(f.name),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    for (const dicomfx::DicomSeed& s : dicomfx::dicomSeeds()) {
        dicomfx::TempDir dir;
        const std::vector<std::string> paths = s.write(dir.path());
        if (paths.size() == 1 && std::filesystem::file_size(paths[0]) <= dicomfx::kMostSeedBytes)
            std::filesystem::copy_file(paths[0], out + "/seed_" + fileName(s.name),
                                       std::filesystem::copy_options::overwrite_existing);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const bool files = argc == 3 && std::string(argv[1]) == "--files";
    if (argc != 2 && !files) {
        std::fprintf(stderr, "usage: make_dicom_seeds [--files] DIR\n");
        return 1;
    }
    const std::string out = argv[argc - 1];
    std::filesystem::create_directories(out);
    if (files) writeFiles(out);
    else writeInputs(out);
    return 0;
}
