// Fuzzes the reader against DCMTK's parse of the whole file: the input is one
// file. The program's read of it (the header pass, the pixel data check, the
// decode) must never crash, hang or overrun the memory bound; and where DCMTK's
// loadFile parses the file cleanly and the file is one a standard reader owes
// the same attributes for (comparable_parse.h), the record, the descriptive
// strings and, where DCMTK decodes frame 0 as laid out plainly, the samples
// and their range must be DCMTK's. A difference aborts, naming it on stderr.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>
#include <dcmtk/oflog/oflog.h>

#include "array_samples.h"
#include "comparable_parse.h"
#include "dicom_codecs.h"
#include "dicom_reader.h"
#include "fuzz_scratch.h"
#include "quiet_streams.h"
#include "reader_takes.h"
#include "slice_decoder.h"
#include "slice_file.h"
#include "stack_thread.h"

namespace {
// What the program takes from the file.
struct ReaderView {
    std::string record;   // dumped
    std::string strings;  // descriptive, of an accepted record
    std::string dropped;  // why the header pass could not read the file
    bool frameTaken = false;  // the pixel data check took frame 0
    std::unique_ptr<DecodedSlice> decoded;
    std::unique_ptr<DecodedSlice> decodedInHeaderPass;  // from the file open for its header, straight when it can
};

// DCMTK's decode of frame 0 of its own parse.
struct DcmtkFrame {
    std::vector<uint16_t> samples;  // modality value + 32768, modulo 65536
    double vmin = 0, vmax = 0;
};

std::map<std::string, uint64_t>& tally()
{
    // Never destroyed: printed by an exit handler.
    static auto* counts = new std::map<std::string, uint64_t>;
    return *counts;
}

void count(const char* what) { ++tally()[what]; }

void printTally()
{
    for (const auto& [what, n] : tally()) std::fprintf(stderr, "canonical: %8llu %s\n", (unsigned long long)n, what.c_str());
}

ReaderView readersView(const std::string& path)
{
    ReaderView view;
    varRef record;
    record.create(tNameSpace);
    std::optional<int> announce;
    std::atomic<int64_t> budget{kDecodeAheadBytes};
    HeaderExtras extras;
    extras.decodeOwnSeries = true;
    extras.decodeBudget = &budget;
    const bool accepted = readHeaderAttributes(path, false, false, record, announce, &extras);
    view.record = dumped(record);
    view.dropped = extras.dropped;
    view.decodedInHeaderPass = std::move(extras.decoded);
    {
        SliceFile file(path);
        std::string reason;
        view.frameTaken = file.readHeader(reason) && file.readFrame(reason) != nullptr;
    }
    view.decoded = decodeSlice(path, nullptr, true);
    if (accepted && view.decoded->descriptive) view.strings = stringsOf(*view.decoded->descriptive);
    return view;
}

[[noreturn]] void mismatch(const char* what, const std::string& reader, const std::string& dcmtk,
                           const std::string& note)
{
    std::fprintf(stderr, "canonical mismatch: %s differs%s%s\n--- the reader's:\n%.3000s\n--- DCMTK's:\n%.3000s\n",
                 what, note.empty() ? "" : "; ", note.c_str(), reader.c_str(), dcmtk.c_str());
    std::abort();
}

template <class T>
void shifted(const void* data, size_t count, std::vector<uint16_t>& out)
{
    const T* values = static_cast<const T*>(data);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = uint16_t((int64_t(values[i]) + 32768) & 0xFFFF);
}

bool isOverlayGroup(Uint16 group) { return group >= 0x6000 && group <= 0x601E && group % 2 == 0; }

// Frame 0 as DicomImage decodes it from DCMTK's parse, when it decodes it as a
// grey image. The overlay groups are taken out first, as the reader takes them
// out: the samples never include overlays, and DicomImage's reading of hostile
// overlay planes is not what is compared.
std::optional<DcmtkFrame> dcmtkFrame0(DcmFileFormat& whole)
{
    DcmDataset& ds = *whole.getDataset();
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj;) {
        DcmObject* next = ds.nextInContainer(obj);
        if (isOverlayGroup(obj->getGTag())) delete ds.remove(obj);
        obj = next;
    }
    const DicomImage image(&whole, EXS_Unknown, CIF_UsePartialAccessToPixelData, 0, 1);
    if (image.getStatus() != EIS_Normal || !image.isMonochrome()) return std::nullopt;
    const DiPixel* pixels = image.getInterData();
    const size_t n = size_t(image.getWidth()) * image.getHeight();
    if (!pixels || !pixels->getData() || pixels->getCount() < n) return std::nullopt;
    DcmtkFrame f;
    switch (pixels->getRepresentation()) {
    case EPR_Uint8: shifted<Uint8>(pixels->getData(), n, f.samples); break;
    case EPR_Sint8: shifted<Sint8>(pixels->getData(), n, f.samples); break;
    case EPR_Uint16: shifted<Uint16>(pixels->getData(), n, f.samples); break;
    case EPR_Sint16: shifted<Sint16>(pixels->getData(), n, f.samples); break;
    case EPR_Uint32: shifted<Uint32>(pixels->getData(), n, f.samples); break;
    case EPR_Sint32: shifted<Sint32>(pixels->getData(), n, f.samples); break;
    }
    if (!image.getMinMaxValues(f.vmin, f.vmax, 1)) return std::nullopt;
    return f;
}

std::string describe(const std::vector<uint16_t>& samples, double vmin, double vmax)
{
    return std::to_string(samples.size()) + " samples, range " + std::to_string(vmin) + " to " + std::to_string(vmax);
}

void expectFrame(const char* what, const DecodedSlice& slice, const DcmtkFrame& reference)
{
    if (!slice.ok) mismatch(what, "no decode: " + slice.failure, describe(reference.samples, reference.vmin, reference.vmax), "");
    const std::vector<uint16_t> samples = samplesOf(slice.data);
    if (samples != reference.samples) {
        std::string note;
        for (size_t k = 0; k < std::min(samples.size(), reference.samples.size()); ++k)
            if (samples[k] != reference.samples[k]) {
                note = "first at sample " + std::to_string(k) + ": " + std::to_string(samples[k]) + " against " +
                       std::to_string(reference.samples[k]);
                break;
            }
        mismatch(what, describe(samples, slice.vmin, slice.vmax),
                 describe(reference.samples, reference.vmin, reference.vmax), note);
    }
    if (slice.vmin != reference.vmin || slice.vmax != reference.vmax)
        mismatch("range", describe(samples, slice.vmin, slice.vmax),
                 describe(reference.samples, reference.vmin, reference.vmax), what);
}

void compareWithDcmtk(const std::string& path, const ReaderView& reader)
{
    DcmtkSource source;
    if (const char* why = prepareDcmtkSource(path, path + ".inflated", source)) return count(why);
    DcmFileFormat whole;
    bool toTheEnd = false;
    if (!parseWhole(source, whole, toTheEnd)) return count("DCMTK's parse fails");
    if (const char* why = whyNotCompared(source, whole, toTheEnd)) return count(why);

    DcmDataset& ds = *whole.getDataset();
    varRef record;
    record.create(tNameSpace);
    std::optional<int> announce;
    const bool accepted = recordHeaderAttributes(ds, false, false, record, announce);
    const std::string note = reader.dropped.empty() ? "" : "the reader dropped the file: " + reader.dropped;
    const std::string dcmtkRecord = dumped(record);
    if (reader.record != dcmtkRecord) mismatch("record", reader.record, dcmtkRecord, note);
    const std::string dcmtkStrings = accepted ? stringsOf(descriptiveStrings(ds)) : "";
    if (reader.strings != dcmtkStrings) mismatch("descriptive strings", reader.strings, dcmtkStrings, note);
    count("headers compared");

    if (!reader.frameTaken) return;
    if (!frameLaidOutPlainly(whole)) return count("frame 0 not in one fragment");
    const std::optional<DcmtkFrame> reference = dcmtkFrame0(whole);
    if (!reference) return count("DCMTK decodes no grey frame 0");
    expectFrame("samples", *reader.decoded, *reference);
    if (reader.decodedInHeaderPass) expectFrame("samples decoded in the header pass", *reader.decodedInHeaderPass, *reference);
    count("frames compared");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    registerDicomDecoders();
    if (std::getenv("FUZZ_CANONICAL_TALLY")) std::atexit(printTally);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFile("input.dcm", data, size);
    const QuietStreams quiet;
    const ReaderView reader = readersView(path);
    count("inputs");
    if (size > kMostComparedFileBytes) return 0;
    runOnStack(size_t(512) << 20, [&] { compareWithDcmtk(path, reader); });
    return 0;
}
