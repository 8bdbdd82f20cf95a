#include "refused_files.h"

#include <filesystem>
#include <stdexcept>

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

// A 24 x 24 phantom slice in the codec with its stream's bytes changed.
RefusedFile streamChange(const char* name, Codec codec, ByteChange change, WithoutCheck without)
{
    return {name,
            [codec, change](const std::string& path) {
                saveSlice(*phantomSlice(small(codec), 1), path, codec);
                std::string bytes = readFile(path);
                change(bytes, firstFragment(bytes));
                writeFile(path, bytes);
            },
            without};
}

// The same slice with its header changed.
RefusedFile headerChange(const char* name, Codec codec, Mutation change, WithoutCheck without)
{
    return {name,
            [codec, change](const std::string& path) {
                auto file = phantomSlice(small(codec), 0);
                saveSlice(*file, path, codec);
                DcmFileFormat saved;
                if (saved.loadFile(path.c_str()).bad()) throw std::runtime_error("cannot reload");
                change(*saved.getDataset());
                if (saved.saveFile(path.c_str(), saved.getDataset()->getOriginalXfer()).bad())
                    throw std::runtime_error("cannot save");
            },
            without};
}

RefusedFile hostile(const char* name, WithoutCheck without)
{
    for (const HostileFile& h : hostileFiles())
        if (std::string(h.name) == name)
            return {name, [write = h.write](const std::string& path) { write(path, small(Codec::Raw), 0); }, without};
    throw std::runtime_error(std::string("no hostile file ") + name);
}

// A hostile file with its stream's bytes changed in place.
RefusedFile hostileChange(const char* name, const char* file, ByteChange change, WithoutCheck without)
{
    RefusedFile f = hostile(file, without);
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

// A JPEG stream of one process under the syntax of another.
RefusedFile streamUnder(const char* name, const char* kind, E_TransferSyntax syntax, WithoutCheck without)
{
    for (const JpegStreamKind& k : jpegStreamKinds())
        if (std::string(k.name) == kind)
            return {name, [k, syntax](const std::string& path) { writeJpegStreamAs(path, k, syntax); }, without};
    throw std::runtime_error(std::string("no JPEG stream kind ") + kind);
}

// The RLE frame of the small slice whole in its fragment, and a second
// fragment of two bytes after it.
RefusedFile rleFrameAndASecondFragment(WithoutCheck without)
{
    return {"RLE: a second fragment for the one frame",
            [](const std::string& path) {
                auto file = phantomSlice(small(Codec::Rle), 1);
                DcmDataset& ds = *file->getDataset();
                const E_TransferSyntax xfer = encodeSlice(ds, Codec::Rle);
                putFrames(ds, xfer, {{evenLength(pixelSequenceOf(ds).fragments.at(0)), std::string(2, '\0')}}, true);
                if (file->saveFile(path.c_str(), xfer).bad()) throw std::runtime_error("cannot save");
            },
            without};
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
    return {
        // DCMTK's bit-depth scan never leaves a TEM marker.
        streamChange("baseline: TEM where DQT is due", Codec::JpegBaseline, firstMarker('\x01'), W::NeedsTheCheck),
        streamChange("lossless: TEM where the frame header is due", Codec::JpegLossless, firstMarker('\x01'),
                     W::NeedsTheCheck),
        streamChange("JPEG-LS: TEM where the frame header is due", Codec::JpegLsLossless, firstMarker('\x01'),
                     W::DcmtkRefuses),
        // It steps over a frame header it does not know, into the scan.
        hostile("JPEG lossless, endless bit depth scan", W::NeedsTheCheck),
        hostile("JPEG baseline, endless bit depth scan", W::NeedsTheCheck),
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
        hostile("baseline stream of 20000 x 20000 x 3, one scanned", W::NeedsTheCheck),
        hostile("progressive stream of 20000 x 20000", W::NeedsTheCheck),
        hostile("lossless stream of 20000 x 20000 x 2, one scanned", W::NeedsTheCheck),
        hostile("240-row stream in a 256 x 256 header", W::NeedsTheCheck),
        headerChange("baseline: 8-bit stream in 16 allocated bits", Codec::JpegBaseline, setUint16(DCM_BitsAllocated, 16),
                     W::NeedsTheCheck),
        streamUnder("lossless 16-bit stream under the baseline syntax", "lossless (SOF3), 16 bits, 12 stored", EXS_JPEGProcess1,
                    W::NeedsTheCheck),
        streamUnder("lossless 16-bit stream under the extended syntax", "lossless (SOF3), 16 bits, 16 stored", EXS_JPEGProcess2_4,
                    W::NeedsTheCheck),
        // Streams far shorter than any image of their size: the decoder
        // reads zeros from where they end.
        hostile("baseline 2048 x 2048 from 1 kB", W::NeedsTheCheck),
        hostile("lossless 2048 x 2048 from 1 kB", W::NeedsTheCheck),
        // Scans that cost the decoder a walk over every block each.
        hostile("2048 x 2048 progressive, 20000 empty scans", W::NeedsTheCheck),
        // A segment shorter than its length field: the scan walk cannot follow
        // the decoder past it, so the scans behind it go uncounted.
        hostileChange("2048 x 2048 progressive, a comment of length 0, then 19999 empty scans",
                      "2048 x 2048 progressive, 20000 empty scans", zeroLengthCommentForSecondScan(), W::NeedsTheCheck),
        hostile("8 x 8 progressive, 1000000 empty scans", W::NeedsTheCheck),
        hostile("8192 x 8192 progressive, 400 empty scans", W::NeedsTheCheck),
        hostile("RGB 2048 x 2048 baseline, 20001 scans of one component", W::NeedsTheCheck),
        // RLE: DCMTK checks the segment count and order itself, not where
        // the segments lie, and fills a short last segment with copies.
        streamChange("RLE: three segments for two", Codec::Rle, rleWord(0, 3), W::DcmtkRefuses),
        streamChange("RLE: second segment before the first", Codec::Rle, rleWord(2, 32), W::DcmtkRefuses),
        streamChange("RLE: first segment not after the header", Codec::Rle, rleWord(1, 60), W::NeedsTheCheck),
        streamChange("RLE: second segment at the end of the fragment", Codec::Rle, rleWordFromSize(2, 0),
                     W::NeedsTheCheck),
        streamChange("RLE: second segment 64 MiB past the fragment", Codec::Rle, rleWordFromSize(2, 64 << 20),
                     W::NeedsTheCheck),
        streamChange("RLE: second segment two bytes before the end", Codec::Rle, rleWordFromSize(2, -2),
                     W::NeedsTheCheck),
        // The format puts each RLE frame in one fragment.
        rleFrameAndASecondFragment(W::NeedsTheCheck),
        // Declared sizes.
        headerChange("two samples per pixel", Codec::JpegLossless, setUint16(DCM_SamplesPerPixel, 2), W::DcmtkRefuses),
        headerChange("20225 samples per pixel", Codec::JpegLossless, setUint16(DCM_SamplesPerPixel, 20225),
                     W::DcmtkRefuses),
        headerChange("compressed, 65535 x 65535", Codec::JpegLossless, size(65535, 65535),
                     W::DcmtkRefusesAfterAHugeRequest),
        headerChange("uncompressed, 2 frames declared over one", Codec::Raw, setTag(DCM_NumberOfFrames, "2"),
                     W::NeedsTheCheck),
        headerChange("uncompressed, 16 frames declared over one", Codec::Raw, setTag(DCM_NumberOfFrames, "16"),
                     W::NeedsTheCheck),
        headerChange("uncompressed, 256 frames declared over one", Codec::Raw, setTag(DCM_NumberOfFrames, "256"),
                     W::NeedsTheCheck),
        headerChange("uncompressed, a million frames from one", Codec::Raw, setTag(DCM_NumberOfFrames, "1000000"),
                     W::NeedsTheCheck),
        headerChange("uncompressed, 4096 x 4096 from 24 x 24", Codec::Raw, size(4096, 4096), W::DcmtkRefuses),
        hostile("16384 x 16384 from 1 MiB", W::DcmtkRefusesAfterAHugeRequest),
        hostile("size that wraps", W::DcmtkRefusesAfterAHugeRequest),
        // Legal, but beyond the frame limit: 2.2 kB (or 512 MiB read at once
        // in the header pass) that the program would hold as 5.6 GB.
        hostile("blank 16384 x 16384 JPEG-LS", W::NeedsTheCheck),
        hostile("uncompressed 16384 x 16384 (512 MiB)", W::NeedsTheCheck),
        // DicomImage loads LUT Data whole before it compares it with the
        // descriptor.
        hostile("LUT Data of 1.5 GiB for 4096 entries", W::NeedsTheCheck),
        // No data set: DCMTK's parser reads a file of zeros as one element per
        // 8 bytes, warning of each.
        hostile("64 MiB of zeros", W::NeedsTheWalk),
        hostile("64 MiB of zeros after DICM", W::NeedsTheWalk),
        hostile("4 GiB of zeros after DICM", W::NeedsTheWalk),
    };
}

std::vector<ReadPastFile> readPastFiles()
{
    const auto phantomFrame = [](const std::string&) { return expectedFrame(small(Codec::Raw), 0); };
    std::vector<ReadPastFile> files;
    // The structure of the file: DCMTK's parser recurses once per level
    // (crashes), loads every value of a deflated data set (2 GB), and the
    // header pass would load a position of 1.5 GiB whole.
    for (const HostileFile& h : hostileFiles())
        if (std::string(h.name).rfind("10000 nested", 0) == 0 || std::string(h.name).rfind("deflated", 0) == 0 ||
            std::string(h.name).rfind("ImagePositionPatient", 0) == 0)
            files.push_back({h.name, [write = h.write](const std::string& path) { write(path, small(Codec::Raw), 0); },
                             phantomFrame});
    // Packed bits: frame 0 alone reaches DicomImage, which unpacks every frame
    // it is given, counting samples in 32 bits; the reference is the same
    // frame in a file of one frame.
    for (const int side : {1024, 4096})
        files.push_back({"1-bit, " + std::to_string(side) + " x " + std::to_string(side) + " x " +
                             std::to_string(side == 1024 ? 100 : 256) + " frames",
                         [side](const std::string& path) {
                             writePackedFrames(path, small(Codec::Raw), 0, side, side == 1024 ? 100 : 256);
                         },
                         [side](const std::string& path) {
                             const std::string one = path + ".one.dcm";
                             writePackedFrames(one, small(Codec::Raw), 0, side, 1);
                             const std::vector<uint16_t> frame = dcmtkFrame0(one);
                             std::filesystem::remove(one);
                             return frame;
                         }});
    return files;
}

}  // namespace dicomtest
