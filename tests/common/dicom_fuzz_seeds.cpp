/*
 * Builds the seed list of the fuzz target. Each seed has a name, input flags, a writer that fills
 * a scratch directory and returns the file paths, and a function giving the frames the read should
 * send. Phantom series seeds expect DCMTK's own frame 0 of each written file. Single-file seeds
 * expect the phantom's computed slice, or no frame when the file is to be refused. fitsSeed
 * measures the written files against the fuzz run's length limit.
 */
#include "dicom_fuzz_seeds.h"

#include <filesystem>

#include "dicom_fixtures.h"
#include "dicom_hostile.h"
#include "dicom_input_files.h"
#include "dicom_overlay_lut.h"
#include "dicom_reference.h"
#include "dicom_seed_series.h"
#include "dicom_structure_files.h"
#include "dicom_unusual.h"

namespace dicomfx {
namespace {
using Frames = std::vector<std::vector<uint16_t>>;
using FileWriter = std::function<void(const std::string& path)>;

// One file alone, read as `frame0` or refused.
DicomSeed alone(std::string name, FileWriter write, std::function<std::vector<uint16_t>()> frame0 = {})
{
    // The seed's flags are 0, and its one file is always f0.dcm in the directory. With no frame0
    // the expected list is empty, so the read must send no slice.
    return {std::move(name), 0,
            [write](const std::string& dir) {
                write(dir + "/f0.dcm");
                return std::vector<std::string>{dir + "/f0.dcm"};
            },
            [frame0](const std::vector<std::string>&) { return frame0 ? Frames{frame0()} : Frames{}; }};
}

// Every slice with DCMTK's frame 0.
Frames dcmtkFrames(const std::vector<std::string>& paths)
{
    // The expected frames come from DCMTK's decode of each path in order, so they follow whatever
    // codec the series was written in.
    Frames frames;
    for (const std::string& path : paths) frames.push_back(dcmtkFrame0(path));
    return frames;
}

// Every small seed uses this 16 x 16 phantom, which keeps its files small.
Phantom small() { return withSize(Phantom(), 16, 16); }

std::function<std::vector<uint16_t>()> frameOf(const Phantom& p, int z)
{
    // The phantom is captured by value, and the expected frame is computed only when the seed's
    // check runs.
    return [p, z] { return expectedFrame(p, z); };
}
}  // namespace

std::vector<DicomSeed> dicomSeeds()
{
    std::vector<DicomSeed> seeds;
    for (const SeedSeries& s : seedSeries()) {
        seeds.push_back({s.name, 0, [p = s.phantom](const std::string& dir) { return writePhantomSeries(dir, p); },
                         dcmtkFrames});
        // A series of one slice is dropped by the strict checks.
        Phantom one = s.phantom;
        one.slices = 1;
        seeds.push_back({std::string(s.name) + "_one_strict", kFlagReject,
                         [one](const std::string& dir) { return writePhantomSeries(dir, one); },
                         [](const std::vector<std::string>&) { return Frames{}; }});
    }
    // The counter advances only for kept rows, so the names run hostile_0, hostile_1, … with no
    // gap where a large row is skipped.
    int n = 0;
    for (const HostileFile& h : hostileFiles()) {
        if (h.large) continue;
        seeds.push_back(alone("hostile_" + std::to_string(n++), [write = h.write](const std::string& path) {
            // Every hostile writer gets slice 0 of the small phantom. A frame is expected only for
            // rows marked reads.
            write(path, small(), 0);
        }, h.reads ? frameOf(small(), 0) : nullptr));
    }
    // This yields six seeds, nested_0 to nested_5: three syntaxes, each first with undefined and
    // then with defined lengths.
    n = 0;
    for (const E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit, EXS_BigEndianExplicit})
        for (const bool defined : {false, true})
            seeds.push_back(alone("nested_" + std::to_string(n++), [syntax, defined](const std::string& path) {
                writeNestedSequences(path, small(), 0, {syntax, defined, kSeedNesting, NestedSequence::PrivateMap});
            }, frameOf(small(), 0)));
    seeds.push_back(alone("deflated_zeros", [](const std::string& path) {
        writeDeflatedZeros(path, small(), 0, uint64_t(72) << 20);
    }, frameOf(small(), 0)));
    // Passing true as the last argument puts the zeros before the pixel data, and this seed
    // expects no frame.
    seeds.push_back(alone("deflated_zeros_before_pixels", [](const std::string& path) {
        writeDeflatedZeros(path, small(), 0, uint64_t(72) << 20, true);
    }));
    // Both files are 4096 zero bytes, one with DICM and one without, and neither is expected to
    // send a frame.
    for (const bool dicm : {false, true})
        seeds.push_back(alone(dicm ? "zeros_dicm" : "zeros", [dicm](const std::string& path) { writeZeros(path, 4096, dicm); }));

    // Small versions of the hostile overlays, LUT, fragments and values.
    const Phantom p = unusualPhantom();
    // These seeds use slice kUnusualSlice of the unusual phantom and expect that slice, except the
    // LUT seed, which expects none.
    seeds.push_back(alone("overlay_in_32_frames", [p](const std::string& path) {
        writeOverlayInFrames(path, p, kUnusualSlice, 1, 32);
    }, frameOf(p, kUnusualSlice)));
    seeds.push_back(alone("overlay_data_64k", [p](const std::string& path) {
        writeOverlayData(path, p, kUnusualSlice, 64u << 10);
    }, frameOf(p, kUnusualSlice)));
    seeds.push_back(alone("lut_data_64k", [p](const std::string& path) {
        writeModalityLut(path, p, kUnusualSlice, 64u << 10);
    }));
    seeds.push_back(alone("empty_fragments_1000", [](const std::string& path) {
        writeEmptyFragments(path, small(), 0, 1000);
    }, frameOf(small(), 0)));
    seeds.push_back(alone("image_position_64k", [](const std::string& path) {
        writeLongImagePosition(path, small(), 0, 64u << 10);
    }, frameOf(small(), 0)));
    seeds.push_back(alone("private_value_512k", [](const std::string& path) {
        writeLargePrivateValue(path, small(), 0, 512u << 10);
    }, frameOf(small(), 0)));
    return seeds;
}

bool fitsSeed(const std::vector<std::string>& paths)
{
    // The total starts at 1 and adds 4 plus each file's size. Two files of 1000 bytes count 1 +
    // 1004 + 1004 = 2009, and the seed is kept only if the total is at most kMostSeedBytes.
    size_t bytes = 1;
    for (const std::string& path : paths) bytes += 4 + std::filesystem::file_size(path);
    return bytes <= kMostSeedBytes;
}

}  // namespace dicomfx
