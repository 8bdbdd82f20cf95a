// Writes seeds for fuzz_dicom_read into DIR: small phantom series written with
// DCMTK in every layout and codec the reader takes, two slices per seed in the
// target's input format; then each legal but unusual file (frames over several
// fragments, multi-frame, blank JPEG-LS, extra segments) and each hostile file
// alone.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "dicom_hostile.h"
#include "dicom_input_files.h"
#include "dicom_unusual.h"

namespace {
struct Seed {
    const char* name;
    dicomfx::Codec codec;
    int bitsAllocated;
    int bitsStored;
    bool isSigned;
};

const Seed kSeeds[] = {
    {"raw", dicomfx::Codec::Raw, 16, 12, false},
    {"rle", dicomfx::Codec::Rle, 16, 12, false},
    {"jpeg_lossless", dicomfx::Codec::JpegLossless, 16, 12, false},
    {"jpeg_ls", dicomfx::Codec::JpegLsLossless, 16, 12, false},
    {"jpeg_baseline", dicomfx::Codec::JpegBaseline, 8, 8, false},
    {"big_endian", dicomfx::Codec::RawBigEndian, 16, 12, false},
    {"raw_8bit", dicomfx::Codec::Raw, 8, 8, false},
    {"signed", dicomfx::Codec::Raw, 16, 16, true},
    {"rle_8bit", dicomfx::Codec::Rle, 8, 8, false},
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dicom_seeds DIR\n");
        return 1;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    for (const Seed& s : kSeeds) {
        dicomfx::Phantom p;
        p.rows = p.cols = 16;
        p.slices = 2;
        p.codec = s.codec;
        p.bitsAllocated = s.bitsAllocated;
        p.bitsStored = s.bitsStored;
        p.signedPixels = s.isSigned;
        if (s.bitsStored == 8) dicomfx::storeIn8Bits(p);
        dicomfx::TempDir dir;
        std::vector<std::string> files;
        for (const std::string& path : dicomfx::writePhantomSeries(dir.path(), p))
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
    dicomfx::Phantom small;
    small.rows = small.cols = 16;
    for (const dicomfx::HostileFile& h : dicomfx::hostileFiles()) {
        h.write(path, small, 0);
        writeFile(out + "/hostile_" + std::to_string(n++), joinDicomInput(0, {readFile(path)}));
    }
    return 0;
}
