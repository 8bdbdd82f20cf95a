/*
 * Checks that compressed copies of a phantom series decode to the same samples as its uncompressed
 * copy. readSamples chains a reader from create_dicom1 to a CollectSink, sends one request with
 * the trace output captured and dropped, then keeps each data event's pixels as width × height
 * unsigned shorts. Each layout is read raw once as the reference, then rewritten under each codec
 * and compared.
 */
#include <gtest/gtest.h>

#include "dicom_test_util.h"
#include "step_factories.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {
std::vector<std::vector<unsigned short>> readSamples(const std::string& dir)
{
    CollectSink sink;
    testing::internal::CaptureStdout();
    cChain* reader = create_dicom1();
    reader->setNext(&sink);
    varRef req = request(dir);
    reader->process(req);
    delete reader;
    testing::internal::GetCapturedStdout();
    std::vector<std::vector<unsigned short>> slices;
    for (const varRef& e : sink.events) {
        if (e["eventType"].rInt() != STEP_DATA) continue;
        const cArray& a = e["data"].rCa();
        slices.emplace_back(a.ptr<unsigned short>(), a.ptr<unsigned short>() + a.width * a.height);
    }
    return slices;
}
}  // namespace

TEST(DicomReaderCodecs, CompressedCopiesGiveTheSameSamples)
{
    struct Case {
        const char* name;
        int bits;
        bool isSigned;
        double intercept;
    };
    const Case layouts[] = {{"12 bit unsigned", 12, false, -1024}, {"16 bit signed", 16, true, 0}};
    const Codec codecs[] = {Codec::Rle, Codec::JpegLossless, Codec::JpegLsLossless};
    for (const Case& c : layouts) {
        Phantom p = storedLayout(24, 20, 4, c.bits, c.isSigned, 1, c.intercept);
        TempDir raw;
        writePhantomSeries(raw.path(), p);
        const auto expected = readSamples(raw.path());
        ASSERT_EQ(expected.size(), 4u);
        // The third slice's centre, inside the sphere, must hold 1000 + 32768, so the reference
        // itself is checked before the codec copies are compared with it.
        ASSERT_EQ(expected[2][(p.rows / 2) * p.cols + p.cols / 2], 1000 + 32768);
        for (Codec codec : codecs) {
            SCOPED_TRACE(std::string(c.name) + " codec " + std::to_string(static_cast<int>(codec)));
            TempDir dir;
            p.codec = codec;
            writePhantomSeries(dir.path(), p);
            EXPECT_EQ(readSamples(dir.path()), expected);
        }
    }
}
