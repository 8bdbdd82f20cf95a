// The seeds of the DICOM fuzz target besides the legal but unusual files
// (which are seeds as forEachSmallUnusualFile writes them): each the files of
// a scratch directory and the slices the read of it sends. Small phantom
// series in every layout and codec the reader takes, each hostile file alone,
// and small versions of the hostile structure, overlays, LUTs, fragments and
// values: sequences nested 200 deep in each syntax and length encoding,
// deflated zeros of 72 MiB after and before the pixel data, zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dicomfx {

struct DicomSeed {
    std::string name;
    uint8_t flags;  // of the target's input (dicom_input_files.h)
    // Writes the files into a directory; their paths in the input's order.
    std::function<std::vector<std::string>(const std::string& dir)> write;
    // Frame 0 of each slice the read sends, in order, as the program stores
    // it, of the files written; none when the read sends no slice.
    std::function<std::vector<std::vector<uint16_t>>(const std::vector<std::string>& paths)> sent;
};
std::vector<DicomSeed> dicomSeeds();

// The fuzz run's -max_len: a seed of more bytes is left out.
constexpr size_t kMostSeedBytes = 1 << 20;
bool fitsSeed(const std::vector<std::string>& paths);

}  // namespace dicomfx
