// Every JPEG process DCMTK's encoders write, at each of their precisions,
// under every JPEG syntax: DCMTK's JPEG decoders hand any stream to the IJG
// library whatever process the syntax names, picking its 8-, 12- or 16-bit
// build by the syntax and the stream's precision. DicomImage, as the program
// uses it, is the oracle: the check takes a file exactly when DicomImage
// gives the samples of the same stream under its own syntax.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "array_samples.h"
#include "dicom_reframe.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "jpeg_segments.h"
#include "jpeg_stream_edits.h"
#include "slice_decoder.h"

using namespace dicomfx;
using namespace dicomtest;

TEST(JpegProcesses, TheCheckTakesEveryStreamThatDicomImageReadsUnderTheSyntax)
{
    TempDir dir;
    int taken = 0, combinations = 0;
    for (const JpegStreamKind& kind : jpegStreamKinds()) {
        const std::string own = dir / "own.dcm";
        writeJpegStream(own, kind);
        const std::vector<uint16_t> samples = dcmtkFrame0(own, true);
        ASSERT_FALSE(samples.empty()) << kind.name;
        const std::vector<uint16_t> lossless = jpegStreamFrame(kind);
        if (!lossless.empty()) {
            EXPECT_TRUE(samples == lossless) << kind.name;
        }
        for (E_TransferSyntax syntax : jpegSyntaxes()) {
            SCOPED_TRACE(std::string(kind.name) + " under " + DcmXfer(syntax).getXferName());
            const std::string path = dir / "under.dcm";
            writeJpegStreamAs(path, kind, syntax);
            const bool oracle = dcmtkFrame0(path, true) == samples;
            EXPECT_EQ(checkTakes(path), oracle);
            if (oracle) {
                EXPECT_TRUE(samplesOf(decodeSlice(path)->data) == samples);
                ++taken;
            }
            ++combinations;
        }
    }
    // Each stream under its own syntax at least; the baseline syntax reads
    // 8-bit streams only.
    EXPECT_GT(taken, int(jpegStreamKinds().size()));
    EXPECT_LT(taken, combinations);
}

namespace {
using StreamChange = std::function<void(std::string& stream, size_t sof)>;

StreamChange sofByte(size_t offset, int value)
{
    return [offset, value](std::string& s, size_t sof) { s[sof + offset] = static_cast<char>(value); };
}

// Three components, all in the first scan, in place of the one.
StreamChange threeComponents()
{
    return [](std::string& s, size_t sof) {
        const auto at = [&](size_t k) { return static_cast<uint8_t>(s[sof + k]); };
        s = withScanComponents(withFrameHeader(s, at(1), at(4), at(5) << 8 | at(6), at(7) << 8 | at(8), 3), 3);
    };
}

StreamChange sofWord(size_t offset, int delta)
{
    return [offset, delta](std::string& s, size_t sof) {
        const int v = (static_cast<uint8_t>(s[sof + offset]) << 8 | static_cast<uint8_t>(s[sof + offset + 1])) + delta;
        s[sof + offset] = static_cast<char>(v >> 8);
        s[sof + offset + 1] = static_cast<char>(v & 0xFF);
    };
}

// The unusual phantom's slice (in 8 bits where asked) in the codec, its
// stream's frame header and its DICOM header changed; whether the check
// takes it.
bool takenAfter(Codec codec, bool eightBits, const StreamChange& stream, const Mutation& header)
{
    Phantom p = unusualPhantom();
    if (eightBits) storeIn8Bits(p);
    auto file = phantomSlice(p, kUnusualSlice);
    DcmDataset& ds = *file->getDataset();
    const E_TransferSyntax xfer = encodeSlice(ds, codec);
    std::string s = pixelSequenceOf(ds).fragments.at(0);
    const std::vector<JpegSegment> segments = headerSegments(s);
    const auto sof = std::find_if(segments.begin(), segments.end(), [](const JpegSegment& g) {
        return (g.marker >= 0xC0 && g.marker <= 0xC3) || g.marker == 0xF7;
    });
    if (sof == segments.end()) throw std::runtime_error("no frame header");
    if (stream) stream(s, sof->at);
    putFrames(ds, xfer, {{evenLength(s)}}, true);
    if (header) header(ds);
    return checkTakes(ds, xfer);
}
}  // namespace

// Each field of the stream's frame header against the DICOM header.
TEST(JpegProcesses, TheFrameHeaderMustDeclareTheHeadersImageInAFormTheDecoderReads)
{
    const auto rgb = [](DcmDataset& ds) {
        ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
        ds.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    };
    const auto eightAllocated = [](DcmDataset& ds) {
        ds.putAndInsertUint16(DCM_BitsAllocated, 8);
        ds.putAndInsertUint16(DCM_BitsStored, 8);
        ds.putAndInsertUint16(DCM_HighBit, 7);
    };
    struct Case {
        const char* name;
        Codec codec;
        bool eightBits;
        StreamChange stream;
        Mutation header;
        bool taken;
    };
    const Case cases[] = {
        {"lossless as written", Codec::JpegLossless, false, {}, {}, true},
        {"lossless 8-bit as written", Codec::JpegLossless, true, {}, {}, true},
        {"baseline as written", Codec::JpegBaseline, true, {}, {}, true},
        {"JPEG-LS as written", Codec::JpegLsLossless, false, {}, {}, true},
        {"a row more than the header", Codec::JpegLossless, false, sofWord(5, 1), {}, false},
        {"a column fewer than the header", Codec::JpegBaseline, true, sofWord(7, -1), {}, false},
        {"JPEG-LS, a row more", Codec::JpegLsLossless, false, sofWord(5, 1), {}, false},
        {"one component under three samples per pixel", Codec::JpegLossless, false, {}, rgb, false},
        {"three components under one sample per pixel", Codec::JpegLossless, false, threeComponents(), {}, false},
        {"precision 1", Codec::JpegLossless, true, sofByte(4, 1), {}, false},
        {"precision 17", Codec::JpegLossless, false, sofByte(4, 17), {}, false},
        {"a 16-bit stream in 8 allocated bits", Codec::JpegLsLossless, false, {}, eightAllocated, false},
        {"SOF7 (hierarchical lossless)", Codec::JpegLossless, false, sofByte(1, 0xC7), {}, false},
        {"SOF55 under a JPEG syntax", Codec::JpegLossless, false, sofByte(1, 0xF7), {}, false},
        {"SOF3 under a JPEG-LS syntax", Codec::JpegLsLossless, false, sofByte(1, 0xC3), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(takenAfter(c.codec, c.eightBits, c.stream, c.header), c.taken);
    }
}

namespace {
std::vector<JpegStreamKind> kindsWithJpegLs()
{
    std::vector<JpegStreamKind> kinds = jpegStreamKinds();
    kinds.push_back(jpegLsStreamKind());
    return kinds;
}

// DCMTK's decoders on the file as it is, its fragments not joined.
std::vector<uint16_t> unjoinedSamples(const std::string& path)
{
    return dcmtkFrame0(path, true);
}
}  // namespace

// Every stream, and JPEG-LS, cut into fragments of 2, 4, 16 and 64 bytes from
// its first byte, or with its header whole and its scans cut: every route
// reads it with the samples of the same stream in one fragment. DCMTK's JPEG
// decoders given the fragments as they are refuse or misread some cuts of
// every process, and read some with wrong samples as a success; its JPEG-LS
// decoder joins a frame's fragments itself.
TEST(JpegProcesses, AFrameInSmallFragmentsReadsAsTheSameFrameInOne)
{
    TempDir dir;
    int misread = 0;
    for (const JpegStreamKind& kind : kindsWithJpegLs()) {
        writeJpegStream(dir / "one.dcm", kind);
        const std::vector<uint16_t> samples = dcmtkFrame0(dir / "one.dcm", true);
        ASSERT_FALSE(samples.empty()) << kind.name;
        int notAsInOne = 0;
        for (const size_t size : {2, 4, 16, 64}) {
            for (const bool headerWhole : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + (headerWhole ? ", scan" : ", stream") + " in " +
                             std::to_string(size) + "-byte fragments");
                const std::string path = dir / "split.dcm";
                writeSplitStream(path, kind, size, headerWhole);
                EXPECT_TRUE(samplesOf(decodeSlice(path)->data) == samples);
                EXPECT_TRUE(samplesOf(decodeSliceWithDicomImage(path)->data) == samples);
                DecodedSlice direct;
                if (decodeSliceDirect(path, direct)) {
                    EXPECT_TRUE(samplesOf(direct.data) == samples);
                }
                const std::vector<uint16_t> unjoined = unjoinedSamples(path);
                notAsInOne += unjoined != samples;
                misread += !unjoined.empty() && unjoined != samples;
            }
        }
        EXPECT_EQ(notAsInOne > 0, kind.codec != Codec::JpegLsLossless) << kind.name;
    }
    EXPECT_GT(misread, 0);
}
