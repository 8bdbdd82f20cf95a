/*
 * Builds phantom slices that carry overlay planes or a Modality LUT Sequence with DCMTK, saves
 * them in explicit VR little endian, and can then grow one value on disk. Each writer starts from
 * phantomSlice and changes or adds elements through check, so a failed DCMTK call throws before
 * anything is saved. Patches to the file come only after save: growPixelData covers frames that
 * are declared but not written, and growValue covers Overlay Data or LUT Data longer than what was
 * written. growValue edits the saved bytes, so it has to run after save.
 */
#include "dicom_overlay_lut.h"

#include <fstream>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrobow.h>

#include "file_bytes.h"

namespace dicomfx {
namespace {
// Group 6000 is for a plane whose bits sit in the pixel samples; group 6002 is for a plane with
// its own Overlay Data (6002,3000).
constexpr Uint16 kEmbeddedGroup = 0x6000, kSeparateGroup = 0x6002;
// The top bit of a 16-bit allocated sample, which lies above the stored bits whenever fewer than
// 16 are stored.
constexpr int kOverlayBit = 15;

// Marks every fifth pixel along diagonals, shifted by one each frame; e.g. (2, 3) is marked in
// frame 0 and (2, 2) in frame 1.
bool overlayMark(int x, int y, int frame) { return (x + y + frame) % 5 == 0; }

void check(const OFCondition& c, const char* what)
{
    // Turns a bad DCMTK condition into an exception that names the step, so a failed step stops
    // the writer before it saves.
    if (c.bad()) throw std::runtime_error(std::string(what) + ": " + c.text());
}

// The plane's attributes in a group: 64 x 64 at the first pixel, graphics.
void putOverlayPlane(DcmDataset& ds, Uint16 group, Uint16 bitsAllocated, Uint16 bitPosition)
{
    check(ds.putAndInsertUint16(DcmTagKey(group, 0x0010), kOverlaySide), "overlay rows");
    check(ds.putAndInsertUint16(DcmTagKey(group, 0x0011), kOverlaySide), "overlay columns");
    check(ds.putAndInsertString(DcmTagKey(group, 0x0040), "G"), "overlay type");
    check(ds.putAndInsertString(DcmTagKey(group, 0x0050), "1\\1"), "overlay origin");
    // Bits allocated and bit position say where the plane's bits are: 16 and 15 for bits inside
    // the samples, 1 and 0 for separate Overlay Data.
    check(ds.putAndInsertUint16(DcmTagKey(group, 0x0100), bitsAllocated), "overlay bits allocated");
    check(ds.putAndInsertUint16(DcmTagKey(group, 0x0102), bitPosition), "overlay bit position");
}

void save(DcmFileFormat& file, const std::string& path)
{
    // Every writer here saves explicit VR little endian, which is the header form growValue
    // searches for (tag, two-letter VR, two zero bytes, 32-bit length).
    check(file.saveFile(path.c_str(), EXS_LittleEndianExplicit), "save");
}

// The phantom's stored samples of slices z to z + frames - 1, one after
// another, the overlay bit set on its pattern where asked.
std::vector<Uint16> phantomFrames(const Phantom& p, int z, int frames, bool marked)
{
    std::vector<Uint16> samples;
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < p.rows; ++y)
            for (int x = 0; x < p.cols; ++x) {
                // The mask keeps only the stored bits, so bit 15 is free for the overlay when
                // fewer than 16 bits are stored; e.g. 12 stored bits keep 0x0FFF.
                const int stored = storedValue(p, x, y, z + k) & ((1 << p.bitsStored) - 1);
                // The pattern follows k, the index among the written frames, not the slice number
                // z + k.
                const bool mark = marked && overlayMark(x, y, k);
                samples.push_back(static_cast<Uint16>(stored | (mark ? 1 << kOverlayBit : 0)));
            }
    return samples;
}
// Pixel data of `written` frames, declaring `frames`.
void putFrames(DcmDataset& ds, const Phantom& p, int z, int written, long frames, bool marked)
{
    // Replaces the slice's pixel data with rows x cols x written words, so the element's length
    // covers only the written frames while NumberOfFrames may declare more.
    check(ds.putAndInsertUint16Array(DCM_PixelData, phantomFrames(p, z, written, marked).data(),
                                     static_cast<unsigned long>(p.rows) * p.cols * written),
          "pixel data");
    check(ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str()), "frames");
}
}  // namespace

void writeOverlayInFrames(const std::string& path, const Phantom& p, int z, int written, long frames)
{
    auto file = phantomSlice(p, z);
    DcmDataset& ds = *file->getDataset();
    // The frames are marked, so this overlay lives in bit 15 of each sample.
    putFrames(ds, p, z, written, frames, true);
    putOverlayPlane(ds, kEmbeddedGroup, 16, kOverlayBit);
    save(*file, path);
    // The declared size is rows x cols x 2 bytes x frames, computed in 64 bits and then narrowed
    // to the 32-bit length; e.g. 16 x 16 x 2 x 10 = 5120.
    if (frames > written) growPixelData(path, static_cast<uint32_t>(uint64_t(p.rows) * p.cols * 2 * frames));
}

void writeOverlayData(const std::string& path, const Phantom& p, int z, uint32_t bytes)
{
    auto file = phantomSlice(p, z);
    DcmDataset& ds = *file->getDataset();
    // The two frames are not marked, so the plane comes only from group 6002 and not from sample
    // bits.
    putFrames(ds, p, z, 2, 2, false);
    putOverlayPlane(ds, kSeparateGroup, 1, 0);
    // Bit k of the plane in bit k % 16 of word k / 16.
    std::vector<Uint16> words(kOverlayDataBytes / 2);
    // Pixel (x, y) is bit k = 64y + x; e.g. (4, 1) gives k = 68, which is marked since 4 + 1 is 5,
    // so bit 4 of word 4 is set.
    for (int k = 0; k < kOverlaySide * kOverlaySide; ++k)
        if (overlayMark(k % kOverlaySide, k / kOverlaySide, 0)) words[size_t(k) / 16] |= Uint16(1u << (k % 16));
    // Overlay Data is written as OW, 256 words for 512 bytes; inserting with replacement hands the
    // element to the dataset.
    auto* data = new DcmOtherByteOtherWord(DcmTag(DcmTagKey(kSeparateGroup, 0x3000), EVR_OW));
    check(data->putUint16Array(words.data(), kOverlayDataBytes / 2), "overlay data");
    check(ds.insert(data, true), "overlay data");
    save(*file, path);
    // Only a length other than 512 rewrites the file, and it happens after save because growValue
    // edits the saved bytes.
    if (bytes != kOverlayDataBytes) growValue(path, DcmTagKey(kSeparateGroup, 0x3000), bytes);
}

// A decreasing map from stored to modality value: 0 gives 3 x 4095 + 100 = 12385 and 4095 gives
// 100, so every value fits in 16 bits and none repeats.
uint16_t lutOf(int stored) { return static_cast<uint16_t>(3 * (kLutEntries - 1 - stored) + 100); }

void writeModalityLut(const std::string& path, const Phantom& p, int z, uint32_t dataBytes)
{
    auto file = phantomSlice(p, z);
    DcmDataset& ds = *file->getDataset();
    // The rescale elements are removed so that the LUT is the slice's modality transformation.
    ds.findAndDeleteElement(DCM_RescaleSlope);
    ds.findAndDeleteElement(DCM_RescaleIntercept);
    ds.findAndDeleteElement(DCM_RescaleType);
    auto* item = new DcmItem();
    // Descriptor order: number of entries, first stored value mapped, bits per entry.
    const Uint16 descriptor[3] = {kLutEntries, 0, 16};
    check(item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3), "LUT descriptor");
    std::vector<Uint16> lut(kLutEntries);
    for (int v = 0; v < kLutEntries; ++v) lut[size_t(v)] = lutOf(v);
    auto* data = new DcmOtherByteOtherWord(DcmTag(DCM_LUTData, EVR_OW));
    check(data->putUint16Array(lut.data(), kLutEntries), "LUT data");
    check(item->insert(data, true), "LUT data");
    check(item->putAndInsertString(DCM_ModalityLUTType, "HU"), "LUT type");
    // The LUT data goes into the item and the item into the sequence, and each container takes
    // what it is given.
    auto* sequence = new DcmSequenceOfItems(DCM_ModalityLUTSequence);
    check(sequence->append(item), "LUT item");
    check(ds.insert(sequence, true), "modality LUT sequence");
    save(*file, path);
    // The written LUT Data is kLutEntries x 2 = 8192 bytes; any other dataBytes grows it on disk.
    if (dataBytes != kLutEntries * 2) growValue(path, DCM_LUTData, dataBytes);
}

void growValue(const std::string& path, const DcmTagKey& tag, uint32_t length)
{
    const std::string b = readFile(path);
    // The tag as four little endian bytes, group then element; e.g. (0028,3006) becomes 28 00 06
    // 30.
    const std::string key{static_cast<char>(tag.getGroup() & 0xFF), static_cast<char>(tag.getGroup() >> 8),
                          static_cast<char>(tag.getElement() & 0xFF), static_cast<char>(tag.getElement() >> 8)};
    size_t at = std::string::npos;
    // Each search takes the first match in the file; when both OB and OW headers match, the OW one
    // is kept because it is assigned last.
    for (const char* vr : {"OB", "OW"})
        if (const size_t found = b.find(key + vr + std::string(2, '\0')); found != std::string::npos) at = found;
    if (at == std::string::npos) throw std::runtime_error("no such OB or OW element");
    // The explicit VR OB/OW header is 12 bytes: tag 4, VR 2, reserved 2, then the length at at +
    // 8, so the value starts at at + 12.
    const size_t value = at + 12;
    std::string head = b.substr(0, value);
    putLe32(head, at + 8, length);
    // The tail starts after the old value, whose length is read from b because only the copy in
    // head was patched.
    const std::string tail = b.substr(value + le32(b, at + 8));
    // The file is truncated and rewritten as head, then a seek past length unwritten bytes, then
    // the tail, so the gap reads as zeros.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    out.seekp(std::streamoff(value + length));
    out << tail;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace dicomfx
