// The direct decoder must give exactly what DicomImage gives: the same samples,
// the same value range and the same verdict, whatever the file.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcuid.h>

#include "dicom_test_util.h"
#include "slice_decoder.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
// One configuration of the first two tests: stored bits, signedness, rescale slope and intercept
// for the phantom, an optional dataset mutation applied after the phantom is built, and whether
// decodeSliceDirect is expected to accept the file.
struct Layout {
    const char* name;
    int bits;
    bool isSigned;
    double slope;
    double intercept;
    // May be empty; compressible tests it against nullptr, and the tests call it only when set
    // (writeSlice receives it as is).
    Mutation change;
    bool direct;  // taken by the direct decoder
};

// The stored samples with every bit above the stored ones set.
Mutation setHighBits(int bits)
{
    // ORs ones into every bit from `bits` upward, e.g. bits 12 gives the mask 0xFFFF << 12 =
    // 0xF000, so 0x0123 becomes 0xF123; the samples are copied out first because
    // putAndInsertUint16Array replaces the array the dataset handed back.
    return [bits](DcmDataset& ds) {
        const Uint16* pixels = nullptr;
        unsigned long count = 0;
        ds.findAndGetUint16Array(DCM_PixelData, pixels, &count);
        std::vector<Uint16> dirty(pixels, pixels + count);
        for (Uint16& v : dirty) v = static_cast<Uint16>(v | (0xFFFFu << bits));
        ds.putAndInsertUint16Array(DCM_PixelData, dirty.data(), count);
    };
}

// Two frames, the second the first inverted.
Mutation twoFrames()
{
    // The inverse keeps 12 bits, e.g. 0x0100 becomes 0x0EFF; the appended frame is read from the
    // dataset's array, which stays valid until the new pixel data is put in.
    return [](DcmDataset& ds) {
        const Uint16* pixels = nullptr;
        unsigned long count = 0;
        ds.findAndGetUint16Array(DCM_PixelData, pixels, &count);
        std::vector<Uint16> frames(pixels, pixels + count);
        for (unsigned long k = 0; k < count; ++k) frames.push_back(static_cast<Uint16>(~pixels[k] & 0x0FFF));
        // NumberOfFrames is raised together with the doubled pixel data so the header and the
        // sample count agree at two frames.
        ds.putAndInsertString(DCM_NumberOfFrames, "2");
        ds.putAndInsertUint16Array(DCM_PixelData, frames.data(), static_cast<unsigned long>(frames.size()));
    };
}

// Applies a, then b, to the same dataset, so two tag removals can share one Mutation slot.
Mutation both(Mutation a, Mutation b)
{
    return [a, b](DcmDataset& ds) {
        a(ds);
        b(ds);
    };
}

// The first eleven layouts are expected on the direct path, the last five must fall back to
// DicomImage; kLayouts[0] also serves the JPEG stale-sample test.
const Layout kLayouts[] = {
    {"CT 12 bit", 12, false, 1, -1024, {}, true},
    {"12 bit signed", 12, true, 1, 0, {}, true},
    {"16 bit signed", 16, true, 1, 0, {}, true},
    {"16 bit unsigned beyond 16-bit modality values", 16, false, 1, -1024, {}, true},
    {"slope 2", 12, false, 2, -1024, {}, true},
    {"slope -1", 12, false, -1, 1000, {}, true},
    {"signed slope 3", 12, true, 3, 7, {}, true},
    {"8 bits stored", 8, false, 1, -100, {}, true},
    {"MONOCHROME1", 12, false, 1, -1024, setTag(DCM_PhotometricInterpretation, "MONOCHROME1"), true},
    {"no rescale", 12, false, 1, 0, both(removeTag(DCM_RescaleSlope), removeTag(DCM_RescaleIntercept)), true},
    {"pixel padding", 12, false, 1, -1024, [](DcmDataset& ds) { ds.putAndInsertUint16(DCM_PixelPaddingValue, 0); }, true},
    {"fraction slope", 12, false, 0.5, -1024, {}, false},
    {"fraction intercept", 12, false, 1, -1024.5, {}, false},
    {"intercept only", 12, false, 1, -1024, removeTag(DCM_RescaleSlope), false},
    {"high bit elsewhere", 12, false, 1, -1024, [](DcmDataset& ds) { ds.putAndInsertUint16(DCM_HighBit, 15); }, false},
    {"modality LUT", 12, false, 1, -1024,
     [](DcmDataset& ds) {
         // Creates the first item of the Modality LUT Sequence, whose presence puts the file
         // outside the direct decoder.
         DcmItem* item = nullptr;
         ds.findOrCreateSequenceItem(DCM_ModalityLUTSequence, item);
         // LUT Descriptor: four entries, first stored value 0, 16 bits per entry, matching the
         // four LUT values below.
         const Uint16 descriptor[3] = {4, 0, 16};
         item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
         const Uint16 lut[4] = {0, 10, 20, 30};
         item->putAndInsertUint16Array(DCM_LUTData, lut, 4);
         item->putAndInsertString(DCM_ModalityLUTType, "HU");
     },
     false},
};

// Layouts the encoders take: nothing above the stored bits (signed samples
// below 16 bits carry their sign there).
bool compressible(const Layout& l)
{
    // Only the unmutated layouts and the two whose change is a plain tag edit count as plain;
    // signed samples qualify only at 16 bits, since below that their sign sits in the bits the
    // encoders must not see.
    const bool plain = l.change == nullptr || std::string(l.name) == "MONOCHROME1" || std::string(l.name) == "no rescale";
    return plain && (!l.isSigned || l.bits == 16);
}

// Checks that decodeSliceDirect's verdict equals `direct`, then compares decodeSlice, whichever
// path it takes, with the DicomImage decode in range, size and every sample; the contents of
// `fast` are never compared, only its verdict.
void expectSameAsDicomImage(const std::string& path, bool direct)
{
    DecodedSlice fast;
    EXPECT_EQ(decodeSliceDirect(path, fast), direct);
    const auto viaImage = decodeSliceWithDicomImage(path);
    const auto chosen = decodeSlice(path);
    // Both must succeed before their sizes and data are dereferenced.
    ASSERT_TRUE(viaImage->ok);
    ASSERT_TRUE(chosen->ok);
    EXPECT_EQ(chosen->vmin, viaImage->vmin);
    EXPECT_EQ(chosen->vmax, viaImage->vmax);
    ASSERT_EQ(chosen->width, viaImage->width);
    ASSERT_EQ(chosen->height, viaImage->height);
    // Products in size_t so the sample count cannot overflow int.
    const size_t n = size_t(chosen->width) * size_t(chosen->height);
    const unsigned short* a = chosen->data.ptr<unsigned short>();
    const unsigned short* b = viaImage->data.ptr<unsigned short>();
    // ASSERT stops at the first differing sample, so one mismatch reports once and names its
    // index.
    for (size_t k = 0; k < n; ++k) ASSERT_EQ(a[k], b[k]) << "sample " << k;
}

Phantom phantomOf(const Layout& l)
{
    // Only bits, signedness and rescale come from the layout; the remaining storedLayout arguments
    // are the same for every case.
    Phantom p = storedLayout(20, 24, 3, l.bits, l.isSigned, l.slope, l.intercept);
    // With value = stored × slope + intercept, the 8-bit layout's intercept -100 maps 100 and -90
    // to stored 200 and 10, inside 0..255.
    p.sphereValue = l.bits == 8 ? 100 : 1000;
    p.airValue = l.bits == 8 ? -90 : -1000;
    // For slope -1 and intercept 1000, 900 and -2000 map to stored 100 and 3000, both inside 12
    // unsigned bits.
    if (l.slope < 0) {
        p.sphereValue = 900;
        p.airValue = -2000;
    }
    return p;
}
}  // namespace

TEST(DirectDecoder, SameSamplesAndRangeAsDicomImage)
{
    TempDir dir;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        const Phantom p = phantomOf(l);
        const std::string path = dir / (std::string(l.name) + ".dcm");
        // Writes slice 1 of the phantom with the layout's mutation, uncompressed.
        writeSlice(path, p, 1, l.change);
        expectSameAsDicomImage(path, l.direct);
    }
}

TEST(DirectDecoder, CompressedFilesGiveTheSameSamplesAsDicomImage)
{
    // Three lossless codecs, so samples must match DicomImage's exactly.
    const Codec codecs[] = {Codec::Rle, Codec::JpegLossless, Codec::JpegLsLossless};
    TempDir dir;
    for (const Layout& l : kLayouts) {
        // Layouts the encoders cannot take are left to the uncompressed test.
        if (!compressible(l)) continue;
        for (Codec codec : codecs) {
            SCOPED_TRACE(std::string(l.name) + " codec " + std::to_string(static_cast<int>(codec)));
            const Phantom p = phantomOf(l);
            auto file = phantomSlice(p, 1);
            // The mutation is applied before compression, so it acts on the raw dataset the
            // encoder then packs.
            if (l.change) l.change(*file->getDataset());
            // The codec number in the name keeps one file per layout and codec.
            const std::string path = dir / (std::string(l.name) + std::to_string(static_cast<int>(codec)) + ".dcm");
            saveSlice(*file, path, codec);
            // JPEG-LS keeps 8-bit samples in 8 allocated bits: DicomImage's part.
            const bool eightBitSamples = codec == Codec::JpegLsLossless && l.bits == 8;
            // An otherwise direct layout is expected to fall back for 8-bit JPEG-LS, while the
            // samples must still match.
            expectSameAsDicomImage(path, l.direct && !eightBitSamples);
        }
    }
}

TEST(DirectDecoder, OddStorageGivesTheSameResultAsDicomImage)
{
    struct Case {
        const char* name;
        int bits;
        Mutation change;
        E_TransferSyntax xfer;
        bool direct;
    };
    // Each case pairs a mutation with the transfer syntax it is saved in, so byte order and VR
    // encoding are covered by the same comparison.
    const Case cases[] = {
        {"bits above the stored ones", 12, setHighBits(12), EXS_LittleEndianExplicit, true},
        {"signed, bits above the stored ones", 10, setHighBits(10), EXS_LittleEndianExplicit, true},
        {"implicit little endian", 12, {}, EXS_LittleEndianImplicit, true},
        {"big endian", 12, {}, EXS_BigEndianExplicit, true},
        // Frame 0 alone reaches the decoders.
        {"two frames", 12, twoFrames(), EXS_LittleEndianExplicit, true},
        // DicomImage leaves the rescale of angiography and fluoroscopy aside.
        {"angiography", 12, setTag(DCM_SOPClassUID, UID_XRayAngiographicImageStorage), EXS_LittleEndianExplicit, false},
        {"enhanced angiography", 12, setTag(DCM_SOPClassUID, UID_EnhancedXAImageStorage), EXS_LittleEndianExplicit,
         false},
        {"fluoroscopy", 12, setTag(DCM_SOPClassUID, UID_XRayRadiofluoroscopicImageStorage), EXS_LittleEndianExplicit,
         false},
        {"angiography by modality", 12, setTag(DCM_Modality, "XA"), EXS_LittleEndianExplicit, false},
        {"PET, a class number that begins alike", 12, setTag(DCM_SOPClassUID, UID_PositronEmissionTomographyImageStorage),
         EXS_LittleEndianExplicit, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phantom p;
        p.rows = p.cols = 16;
        p.slices = 3;
        p.bitsStored = c.bits;
        // rfind at position 0 is a prefix test; only "signed, bits above the stored ones" starts
        // with "signed", and it alone gets signed samples with intercept 0.
        p.signedPixels = std::string(c.name).rfind("signed", 0) == 0;
        if (p.signedPixels) p.intercept = 0;
        // A slope other than 1 makes it show whether a decoder applied the rescale, which the
        // angiography and fluoroscopy cases depend on.
        p.slope = 2;
        auto file = phantomSlice(p, 1);
        if (c.change) c.change(*file->getDataset());
        const std::string path = dir / (std::string(c.name) + ".dcm");
        // Saved in the case's transfer syntax, not through saveSlice.
        ASSERT_TRUE(file->saveFile(path.c_str(), c.xfer).good());
        expectSameAsDicomImage(path, c.direct);
    }
}

TEST(DirectDecoder, FilesNeitherDecoderReads)
{
    TempDir dir;
    const Phantom p;
    for (const NamedChange& c : undecodableChanges()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".dcm");
        // Slice 0 of a default phantom, broken by each named change.
        writeSlice(path, p, 0, c.change);
        DecodedSlice fast;
        // Both the direct verdict and the chosen decoder must refuse, so no fallback rescues these
        // files.
        EXPECT_FALSE(decodeSliceDirect(path, fast));
        EXPECT_FALSE(decodeSlice(path)->ok);
    }
    writeTextFile(dir / "text.dcm", "not a DICOM file");
    // A text file and a path that does not exist must also come back not ok rather than throw.
    EXPECT_FALSE(decodeSlice(dir / "text.dcm")->ok);
    EXPECT_FALSE(decodeSlice(dir / "absent.dcm")->ok);
}

// The JPEG decoder fills only the frame its stream declares and still reports
// success: samples outside it must not carry what the memory held before.
TEST(DirectDecoder, JpegFrameSmallerThanTheImageLeavesNoStaleSamples)
{
    struct Case {
        const char* name;
        int rowsAdded;
        int colsAdded;
    };
    const Case cases[] = {{"more rows", 7, 0}, {"more columns", 0, 5}, {"both", 20, 24}};
    TempDir dir;
    // The CT 12-bit layout, encoded as JPEG lossless.
    const Phantom p = phantomOf(kLayouts[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = dir / (std::string(c.name) + "-source.dcm");
        // The stream is encoded at the phantom's size; only Rows and Columns are raised
        // afterwards, so the header declares more samples than the stream fills.
        saveSlice(*phantomSlice(p, 1), jpeg, Codec::JpegLossless);
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(jpeg.c_str()).good());
        const int rows = p.rows + c.rowsAdded, cols = p.cols + c.colsAdded;
        file.getDataset()->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
        file.getDataset()->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(cols));
        const std::string path = dir / (std::string(c.name) + ".dcm");
        // Saved in the JPEG lossless syntax so the fragments stay as encoded.
        ASSERT_TRUE(file.saveFile(path.c_str(), EXS_JPEGProcess14SV1).good());

        std::vector<uint16_t> first;
        // Two different patterns: samples left unfilled would differ between the runs, while
        // filled or cleared ones are equal.
        for (const uint16_t stale : {0x5A5Au, 0xA5A5u}) {
            {  // memory of the slice's size, freed with a pattern in it
                // Allocated and freed at the slice's exact size just before decoding, so the
                // decoder's buffer is likely to reuse this memory.
                cArray junk(tUshort, cols, rows, 1);
                std::fill_n(junk.ptr<uint16_t>(), size_t(rows) * cols, stale);
            }
            const auto slice = decodeSlice(path);
            // A refused slice is acceptable; only accepted decodes must match each other.
            if (!slice->ok) continue;
            ASSERT_EQ(slice->width, cols);
            ASSERT_EQ(slice->height, rows);
            const uint16_t* s = slice->data.ptr<uint16_t>();
            std::vector<uint16_t> samples(s, s + size_t(rows) * cols);
            if (first.empty())
                first = samples;
            else
                EXPECT_EQ(samples, first);
        }
    }
}
