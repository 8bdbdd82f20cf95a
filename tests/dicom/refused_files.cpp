#include "refused_files.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dataset_changes.h"
#include "dicom_hostile.h"
#include "dicom_reframe.h"
#include "dicom_unusual.h"
#include "dicom_reference.h"
#include "file_bytes.h"

using namespace dicomfx;

namespace dicomtest {
namespace {
using ByteChange = std::function<void(std::string& bytes, const Span& fragment)>;

// The marker segment after SOI (offset 2 of the fragment) changed.
ByteChange firstMarker(char marker)
{
    return [marker](std::string& b, const Span& f) { b[f.at + 3] = marker; };
}

ByteChange firstLength(int length)
{
    return [length](std::string& b, const Span& f) {
        b[f.at + 4] = static_cast<char>(length >> 8);
        b[f.at + 5] = static_cast<char>(length & 0xFF);
    };
}

// Every frame header marker of the stream turned into a comment.
ByteChange noFrameHeader(char sof)
{
    return [sof](std::string& b, const Span& f) {
        const std::string marker{'\xFF', sof};
        for (size_t at = b.find(marker, f.at); at < f.at + f.size; at = b.find(marker, at + 2)) b[at + 1] = '\xFE';
    };
}

// The baseline frame header's rows set to 0: a DNL marker would give them.
ByteChange noFrameRows()
{
    return [](std::string& b, const Span& f) {
        const size_t sof = b.find("\xFF\xC0", f.at);
        if (sof == std::string::npos) throw std::runtime_error("no baseline frame header");
        b[sof + 5] = b[sof + 6] = '\0';
    };
}

ByteChange rleWord(int index, uint32_t value)
{
    return [index, value](std::string& b, const Span& f) { putLe32(b, f.at + 4 * size_t(index), value); };
}

ByteChange rleWordFromSize(int index, int64_t delta)
{
    return [index, delta](std::string& b, const Span& f) { rleWord(index, uint32_t(int64_t(f.size) + delta))(b, f); };
}

Phantom small(Codec codec)
{
    Phantom p;
    p.rows = p.cols = 24;
    if (codec == Codec::JpegBaseline) storeIn8Bits(p);
    return p;
}

using Write = std::function<void(const std::string& path)>;

// What DCMTK does without the check, and for a row that needs it, what shows.
struct Without {
    Without(WithoutCheck w) : check(w) {}
    Without(Misread m, uint64_t decoderSteps = 0) : check(WithoutCheck::NeedsTheCheck), misread(m), steps(decoderSteps)
    {
    }
    WithoutCheck check;
    Misread misread = Misread::None;
    uint64_t steps = 0;
};

RefusedFile row(const std::string& name, Write write, Write clean, const Without& without)
{
    return {name, std::move(write), without.check, without.misread, without.steps, std::move(clean)};
}

// A 24 x 24 phantom slice in the codec (its clean copy), with its stream's
// bytes changed.
RefusedFile streamChange(const char* name, Codec codec, ByteChange change, const Without& without)
{
    const Write clean = [codec](const std::string& path) { saveSlice(*phantomSlice(small(codec), 1), path, codec); };
    return row(
        name,
        [clean, change](const std::string& path) {
            clean(path);
            std::string bytes = readFile(path);
            change(bytes, firstFragment(bytes));
            writeFile(path, bytes);
        },
        clean, without);
}

// A file (the clean copy) with its header changed.
Write withHeaderChange(Write clean, Mutation change)
{
    return [clean, change](const std::string& path) {
        clean(path);
        DcmFileFormat saved;
        // Every value in memory before the file is written over.
        if (saved.loadFile(path.c_str()).bad() || saved.loadAllDataIntoMemory().bad())
            throw std::runtime_error("cannot reload");
        change(*saved.getDataset());
        if (saved.saveFile(path.c_str(), saved.getDataset()->getOriginalXfer()).bad())
            throw std::runtime_error("cannot save");
    };
}

// The same slice with its header changed.
RefusedFile headerChange(const char* name, Codec codec, Mutation change, const Without& without)
{
    const Write clean = [codec](const std::string& path) { saveSlice(*phantomSlice(small(codec), 0), path, codec); };
    return row(name, withHeaderChange(clean, change), clean, without);
}

Write hostileWrite(const char* name)
{
    for (const HostileFile& h : hostileFiles())
        if (std::string(h.name) == name)
            return [write = h.write](const std::string& path) { write(path, small(Codec::Raw), 0); };
    throw std::runtime_error(std::string("no hostile file ") + name);
}

RefusedFile hostile(const char* name, const Without& without, Write clean = {})
{
    return row(name, hostileWrite(name), std::move(clean), without);
}

// A hostile file with its stream's bytes changed in place.
RefusedFile hostileChange(const char* name, const char* file, ByteChange change, const Without& without,
                          Write clean = {})
{
    RefusedFile f = hostile(file, without, std::move(clean));
    f.name = name;
    f.write = [write = f.write, change](const std::string& path) {
        write(path);
        std::string bytes = readFile(path);
        change(bytes, firstFragment(bytes));
        writeFile(path, bytes);
    };
    return f;
}

// The second scan header turned into a comment of length 0 and stray bytes:
// the decoder skips both and reads the scans after them.
ByteChange zeroLengthCommentForSecondScan()
{
    return [](std::string& b, const Span& f) {
        const size_t first = b.find("\xFF\xDA", f.at);
        const size_t second = b.find("\xFF\xDA", first + 2);
        if (first >= f.at + f.size || second + 10 > f.at + f.size) throw std::runtime_error("no second scan");
        b.replace(second, 10, std::string("\xFF\xFE\x00\x00", 4) + std::string(6, 'c'));
    };
}

// A JPEG stream of one process under the syntax of another (its clean copy:
// under its own).
RefusedFile streamUnder(const char* name, const char* kind, E_TransferSyntax syntax, const Without& without)
{
    for (const JpegStreamKind& k : jpegStreamKinds())
        if (std::string(k.name) == kind)
            return row(
                name, [k, syntax](const std::string& path) { writeJpegStreamAs(path, k, syntax); },
                [k](const std::string& path) { writeJpegStream(path, k); }, without);
    throw std::runtime_error(std::string("no JPEG stream kind ") + kind);
}

// The RLE frame of the small slice whole in its fragment, and a second
// fragment of two bytes after it.
RefusedFile rleFrameAndASecondFragment(const Without& without)
{
    return row(
        "RLE: a second fragment for the one frame",
        [](const std::string& path) {
            auto file = phantomSlice(small(Codec::Rle), 1);
            DcmDataset& ds = *file->getDataset();
            const E_TransferSyntax xfer = encodeSlice(ds, Codec::Rle);
            putFrames(ds, xfer, {{evenLength(pixelSequenceOf(ds).fragments.at(0)), std::string(2, '\0')}}, true);
            if (file->saveFile(path.c_str(), xfer).bad()) throw std::runtime_error("cannot save");
        },
        [](const std::string& path) { saveSlice(*phantomSlice(small(Codec::Rle), 1), path, Codec::Rle); }, without);
}

// The empty scans' file with the encoder's scans alone.
Write encoderScans(int side)
{
    return [side](const std::string& path) { writeEmptyScans(path, small(Codec::Raw), 0, side, 0); };
}

// A hundred passes over the rows of blocks of a side x side image: a stream
// of DCMTK's encoder takes six, and a step per output row.
uint64_t hundredPasses(int side) { return 100 * uint64_t((side + 7) / 8); }

// The samples of a blank 8-bit slice, uncompressed, under the header of the
// hostile file.
Write blankUncompressed(const char* name, int side)
{
    return [name, side](const std::string& path) {
        hostileWrite(name)(path);
        DcmFileFormat file;
        if (file.loadFile(path.c_str()).bad() || file.loadAllDataIntoMemory().bad())
            throw std::runtime_error("cannot reload");
        putPixelData(*file.getDataset(), std::vector<unsigned short>(size_t(side) * size_t(side), 0), 8);
        if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) throw std::runtime_error("cannot save");
    };
}

Mutation size(Uint16 rows, Uint16 cols)
{
    return [rows, cols](DcmDataset& ds) {
        ds.putAndInsertUint16(DCM_Rows, rows);
        ds.putAndInsertUint16(DCM_Columns, cols);
    };
}

}  // namespace

std::vector<RefusedFile> refusedFiles()
{
    using W = WithoutCheck;
    using M = Misread;
    return {
        // DCMTK's bit-depth scan never leaves a TEM marker.
        streamChange("baseline: TEM where DQT is due", Codec::JpegBaseline, firstMarker('\x01'),
                     M::EndlessBitDepthScan),
        streamChange("lossless: TEM where the frame header is due", Codec::JpegLossless, firstMarker('\x01'),
                     M::EndlessBitDepthScan),
        streamChange("JPEG-LS: TEM where the frame header is due", Codec::JpegLsLossless, firstMarker('\x01'),
                     W::DcmtkRefuses),
        // It steps over a frame header it does not know, into the scan.
        hostile("JPEG lossless, endless bit depth scan", M::EndlessBitDepthScan),
        hostile("JPEG baseline, endless bit depth scan", M::EndlessBitDepthScan),
        // Standalone markers, lengths and missing frame headers the walk refuses.
        streamChange("baseline: RST0 where DQT is due", Codec::JpegBaseline, firstMarker('\xD0'), W::DcmtkRefuses),
        streamChange("baseline: segment length 0", Codec::JpegBaseline, firstLength(0), W::DcmtkRefuses),
        streamChange("baseline: segment past the end", Codec::JpegBaseline, firstLength(0xFFFF), W::DcmtkRefuses),
        streamChange("JPEG-LS: segment past the end", Codec::JpegLsLossless, firstLength(0xFFFF), W::DcmtkRefuses),
        streamChange("baseline: no frame header before the scan", Codec::JpegBaseline, noFrameHeader('\xC0'),
                     W::DcmtkRefuses),
        streamChange("lossless: no frame header before the scan", Codec::JpegLossless, noFrameHeader('\xC3'),
                     W::DcmtkRefuses),
        streamChange("baseline: frame header without rows (DNL)", Codec::JpegBaseline, noFrameRows(), W::DcmtkRefuses),
        // Streams that declare another image than the header: DCMTK sizes its
        // buffer from the header, the IJG decoder everything else from the
        // stream.
        hostile("baseline stream of 20000 x 20000 x 3, one scanned", M::Memory),
        hostile("progressive stream of 20000 x 20000", M::Memory),
        hostile("lossless stream of 20000 x 20000 x 2, one scanned", M::Memory),
        hostile("240-row stream in a 256 x 256 header", M::OtherSamples,
                withHeaderChange(hostileWrite("240-row stream in a 256 x 256 header"),
                                 setUint16(DCM_Rows, kSmallerStreamRows))),
        headerChange("baseline: 8-bit stream in 16 allocated bits", Codec::JpegBaseline, setUint16(DCM_BitsAllocated, 16),
                     M::OtherSamples),
        streamUnder("lossless 16-bit stream under the baseline syntax", "lossless (SOF3), 16 bits, 12 stored", EXS_JPEGProcess1,
                    M::OtherSamples),
        streamUnder("lossless 16-bit stream under the extended syntax", "lossless (SOF3), 16 bits, 16 stored", EXS_JPEGProcess2_4,
                    M::OtherSamples),
        // Streams far shorter than any image of their size: the decoder
        // reads zeros from where they end.
        hostile("baseline 2048 x 2048 from 1 kB", M::OtherSamples,
                blankUncompressed("baseline 2048 x 2048 from 1 kB", kScanCutSide)),
        hostile("lossless 2048 x 2048 from 1 kB", M::OtherSamples,
                blankUncompressed("lossless 2048 x 2048 from 1 kB", kScanCutSide)),
        // Scans that cost the decoder a walk over every block each.
        hostile("2048 x 2048 progressive, 20000 empty scans", {M::DecoderSteps, hundredPasses(kManyScansSide)},
                encoderScans(kManyScansSide)),
        // A segment shorter than its length field: the scan walk cannot follow
        // the decoder past it, so the scans behind it go uncounted.
        hostileChange("2048 x 2048 progressive, a comment of length 0, then 19999 empty scans",
                      "2048 x 2048 progressive, 20000 empty scans", zeroLengthCommentForSecondScan(),
                      {M::DecoderSteps, hundredPasses(kManyScansSide)}, encoderScans(kManyScansSide)),
        hostile("8 x 8 progressive, 1000000 empty scans", {M::DecoderSteps, hundredPasses(8)}, encoderScans(8)),
        hostile("8192 x 8192 progressive, 400 empty scans", {M::DecoderSteps, hundredPasses(8192)}, encoderScans(8192)),
        hostile("RGB 2048 x 2048 baseline, 20001 scans of one component",
                {M::DecoderSteps, hundredPasses(kManyScansSide)}),
        // RLE: DCMTK checks the segment count and order itself, not where
        // the segments lie, and fills a short last segment with copies.
        streamChange("RLE: three segments for two", Codec::Rle, rleWord(0, 3), W::DcmtkRefuses),
        streamChange("RLE: second segment before the first", Codec::Rle, rleWord(2, 32), W::DcmtkRefuses),
        streamChange("RLE: first segment not after the header", Codec::Rle, rleWord(1, 60), M::ForbiddenFileRead),
        streamChange("RLE: second segment at the end of the fragment", Codec::Rle, rleWordFromSize(2, 0),
                     M::OtherSamples),
        streamChange("RLE: second segment 64 MiB past the fragment", Codec::Rle, rleWordFromSize(2, 64 << 20),
                     M::Signal),
        streamChange("RLE: second segment two bytes before the end", Codec::Rle, rleWordFromSize(2, -2),
                     M::OtherSamples),
        // The format puts each RLE frame in one fragment.
        rleFrameAndASecondFragment(M::ForbiddenFileRead),
        // Declared sizes.
        headerChange("two samples per pixel", Codec::JpegLossless, setUint16(DCM_SamplesPerPixel, 2), W::DcmtkRefuses),
        headerChange("20225 samples per pixel", Codec::JpegLossless, setUint16(DCM_SamplesPerPixel, 20225),
                     W::DcmtkRefuses),
        headerChange("compressed, 65535 x 65535", Codec::JpegLossless, size(65535, 65535),
                     W::DcmtkRefusesAfterAHugeRequest),
        headerChange("uncompressed, 2 frames declared over one", Codec::Raw, setTag(DCM_NumberOfFrames, "2"),
                     M::ForbiddenFileRead),
        headerChange("uncompressed, 16 frames declared over one", Codec::Raw, setTag(DCM_NumberOfFrames, "16"),
                     M::ForbiddenFileRead),
        headerChange("uncompressed, 256 frames declared over one", Codec::Raw, setTag(DCM_NumberOfFrames, "256"),
                     M::ForbiddenFileRead),
        headerChange("uncompressed, a million frames from one", Codec::Raw, setTag(DCM_NumberOfFrames, "1000000"),
                     M::ForbiddenFileRead),
        headerChange("uncompressed, 4096 x 4096 from 24 x 24", Codec::Raw, size(4096, 4096), W::DcmtkRefuses),
        hostile("16384 x 16384 from 1 MiB", W::DcmtkRefusesAfterAHugeRequest),
        hostile("size that wraps", W::DcmtkRefusesAfterAHugeRequest),
        // Legal, but beyond the frame limit: 2.2 kB (or 512 MiB read at once
        // in the header pass) that the program would hold as 5.6 GB.
        hostile("blank 16384 x 16384 JPEG-LS", M::Memory),
        hostile("uncompressed 16384 x 16384 (512 MiB)", M::Memory),
        // DicomImage loads LUT Data whole before it compares it with the
        // descriptor.
        hostile("LUT Data of 1.5 GiB for 4096 entries", M::Memory),
        // No data set: DCMTK's parser reads a file of zeros as one element per
        // 8 bytes, warning of each.
        hostile("64 MiB of zeros", W::NeedsTheWalk),
        hostile("64 MiB of zeros after DICM", W::NeedsTheWalk),
        hostile("4 GiB of zeros after DICM", W::NeedsTheWalk),
    };
}

std::vector<ReadPastFile> readPastFiles()
{
    using D = DcmtkMisread;
    const auto phantomFrame = [](const std::string&) { return expectedFrame(small(Codec::Raw), 0); };
    std::vector<ReadPastFile> files;
    // The structure of the file: DCMTK's parser recurses once per level
    // (crashes), loads every value of a deflated data set (2 GB), and the
    // header pass would load a position of 1.5 GiB whole.
    const std::pair<const char*, DcmtkMisread> structure[] = {
        {"10000 nested sequences, explicit VR little endian, undefined lengths", D::ParserRecurses},
        {"10000 nested sequences, explicit VR little endian, defined lengths", D::ParserRecurses},
        {"10000 nested sequences, implicit VR, undefined lengths", D::ParserRecurses},
        {"10000 nested sequences, implicit VR, defined lengths", D::ParserRecurses},
        {"10000 nested sequences, explicit VR big endian, undefined lengths", D::ParserRecurses},
        {"10000 nested sequences, explicit VR big endian, defined lengths", D::ParserRecurses},
        {"deflated: 2 GiB of zeros in 2 MB", D::ParserLoadsWhole},
        {"ImagePositionPatient of 1.5 GiB, implicit VR", D::ParserLoadsWhole},
    };
    for (const auto& [name, misread] : structure) files.push_back({name, hostileWrite(name), phantomFrame, misread, {}});
    // Packed bits: frame 0 alone reaches DicomImage, which unpacks every frame
    // it is given, counting samples in 32 bits (4096 x 4096 x 256 of them
    // count as none); the reference is the same frame in a file of one frame.
    for (const int side : {1024, 4096}) {
        const int frames = side == 1024 ? 100 : 256;
        const Write oneFrame = [side](const std::string& path) {
            writePackedFrames(path, small(Codec::Raw), 0, side, 1);
        };
        files.push_back({"1-bit, " + std::to_string(side) + " x " + std::to_string(side) + " x " +
                             std::to_string(frames) + " frames",
                         [side, frames](const std::string& path) {
                             writePackedFrames(path, small(Codec::Raw), 0, side, frames);
                         },
                         [oneFrame](const std::string& path) {
                             const std::string one = path + ".one.dcm";
                             oneFrame(one);
                             const std::vector<uint16_t> frame = dcmtkFrame0(one);
                             std::filesystem::remove(one);
                             return frame;
                         },
                         side == 1024 ? D::ImageUnpacksEveryFrame : D::ImageCountWraps, oneFrame});
    }
    return files;
}

}  // namespace dicomtest
