/*
 * Loads every regular file under a directory with DicomImage on a pool of threads, then orders the
 * decoded slices by instance number into one volume of 16-bit samples. Threads take file indices
 * from a shared atomic counter, and each writes only its own slot, so no lock is needed. A file
 * that fails to load or decode leaves an empty slot that is skipped.
 */
#include "plain_dcmtk_loader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <thread>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

namespace {
// Registers the RLE, JPEG and JPEG-LS decoders; held as a function-local static, so registration
// runs once, on the first load.
struct Codecs {
    Codecs()
    {
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    }
};

struct LoadedSlice {
    Sint32 instance = 0;
    int width = 0;
    int height = 0;
    std::vector<uint16_t> samples;
};

void loadOne(const std::string& path, LoadedSlice& slice)
{
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) return;
    DcmDataset* dataset = file.getDataset();
    dataset->findAndGetSint32(DCM_InstanceNumber, slice.instance);
    DicomImage image(&file, dataset->getOriginalXfer(), 0UL, 0UL, 0UL);
    if (image.getStatus() != EIS_Normal) return;
    // The buffer belongs to image, so the samples are copied out before image is destroyed.
    const void* out = image.getOutputData(16, 0, 0);
    if (!out) return;
    slice.width = static_cast<int>(image.getWidth());
    slice.height = static_cast<int>(image.getHeight());
    slice.samples.resize(size_t(slice.width) * size_t(slice.height));
    std::memcpy(slice.samples.data(), out, slice.samples.size() * sizeof(uint16_t));
}
}  // namespace

PlainVolume plainDcmtkLoad(const std::string& directory, int threads)
{
    static const Codecs codecs;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file()) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());

    std::vector<LoadedSlice> loaded(paths.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each index is handed out once; a thread stops at the first index past the end.
        for (size_t i = next++; i < paths.size(); i = next++) loadOne(paths[i], loaded[i]);
    };
    std::vector<std::thread> pool;
    // At least one thread runs even when threads is zero or negative.
    for (int t = 0; t < std::max(threads, 1); ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();

    std::vector<size_t> order(loaded.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // A stable sort keeps path order among equal instance numbers, including files whose instance
    // stays 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return loaded[a].instance < loaded[b].instance; });
    PlainVolume volume;
    for (size_t i : order) {
        if (loaded[i].samples.empty()) continue;
        // The volume's width and height end up as those of the last slice kept.
        volume.width = loaded[i].width;
        volume.height = loaded[i].height;
        volume.slices.push_back(std::move(loaded[i].samples));
    }
    return volume;
}
