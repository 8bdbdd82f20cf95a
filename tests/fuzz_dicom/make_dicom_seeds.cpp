// Writes seeds for fuzz_dicom_read into DIR: small phantom series written with
// DCMTK in every layout and codec the reader takes, two slices per seed in the
// target's input format; then each legal but unusual file (frames over several
// fragments, multi-frame, blank JPEG-LS, extra segments, nested sequences,
// deflated data sets, the longest header values) and each hostile file alone
// (those up to the fuzz run's 1 MiB), and small files of hostile structure:
// sequences nested past the bound in each syntax and length encoding, a
// deflate bomb of 72 MiB, zeros.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "dicom_hostile.h"
#include "dicom_input_files.h"
#include "dicom_seed_series.h"
#include "dicom_structure_files.h"
#include "dicom_unusual.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dicom_seeds DIR\n");
        return 1;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    for (const dicomfx::SeedSeries& s : dicomfx::seedSeries()) {
        dicomfx::TempDir dir;
        std::vector<std::string> files;
        for (const std::string& path : dicomfx::writePhantomSeries(dir.path(), s.phantom))
            files.push_back(readFile(path));
        writeFile(out + "/" + s.name, joinDicomInput(0, files));
        writeFile(out + "/" + s.name + "_one_strict", joinDicomInput(kFlagReject, {files[0]}));
    }
    int n = 0;
    dicomfx::forEachSmallUnusualFile([&](const dicomfx::UnusualFile&, const std::string& path) {
        writeFile(out + "/unusual_" + std::to_string(n++), joinDicomInput(0, {readFile(path)}));
    });
    n = 0;
    dicomfx::TempDir dir;
    const std::string path = dir / "file.dcm";
    const dicomfx::Phantom small = dicomfx::withSize(dicomfx::Phantom(), 16, 16);
    constexpr size_t kMostSeedBytes = 1 << 20;
    const auto seed = [&](const std::string& name) {
        const std::string bytes = readFile(path);
        if (bytes.size() <= kMostSeedBytes) writeFile(out + "/" + name, joinDicomInput(0, {bytes}));
    };
    for (const dicomfx::HostileFile& h : dicomfx::hostileFiles()) {
        if (h.large) continue;
        h.write(path, small, 0);
        seed("hostile_" + std::to_string(n++));
    }
    n = 0;
    for (const E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit})
        for (const bool defined : {false, true}) {
            dicomfx::writeNestedSequences(path, small, 0,
                                          {syntax, defined, dicomfx::kSeedNesting, dicomfx::NestedSequence::PrivateMap});
            seed("nested_" + std::to_string(n++));
        }
    dicomfx::writeDeflatedZeros(path, small, 0, uint64_t(72) << 20);
    seed("deflated_zeros");
    for (const bool dicm : {false, true}) {
        dicomfx::writeZeros(path, 4096, dicm);
        seed(dicm ? "zeros_dicm" : "zeros");
    }
    return 0;
}
