/*
 * Builds one list of candidates from five tables of fixtures, each entry pairing a writer with a
 * function that gives the frame 0 expected of the read, where an empty frame means no slice is
 * sent. A hostile file that has the name of a refused file is left out because the refused row
 * already has it. A read-past file that has the name of a hostile file is left out in the same
 * way. Each JPEG stream kind is paired with each JPEG syntax.
 */
#include "invariant_candidates.h"

#include <set>

#include "dicom_hostile.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "dicom_unusual.h"
#include "refused_files.h"

using namespace dicomfx;

namespace dicomtest {

std::vector<Candidate> invariantCandidates()
{
    using Frame = std::vector<uint16_t>;
    const auto none = [](const std::string&) { return Frame(); };
    std::vector<Candidate> all;
    std::set<std::string> refusedNames;
    for (const RefusedFile& f : refusedFiles()) {
        all.push_back({"refused: " + f.name, f.write, none});
        refusedNames.insert(f.name);
    }
    // DCMTK's own decode of a huge multi-frame file would load every frame.
    for (const UnusualFile& u : unusualFiles())
        all.push_back({"legal: " + u.name, u.write, [u](const std::string& path) {
                           // A file that is not grey expects no slice; a large one uses its
                           // table's own expected frame, not DCMTK's decode.
                           return !u.grey ? Frame() : u.large ? u.expected() : referenceFrame0(u, path);
                       }});
    std::set<std::string> hostileNames;
    for (const HostileFile& h : hostileFiles()) {
        hostileNames.insert(h.name);
        if (refusedNames.count(h.name)) continue;
        all.push_back({std::string("hostile: ") + h.name,
                       [h](const std::string& path) { h.write(path, unusualPhantom(), kUnusualSlice); },
                       [reads = h.reads](const std::string&) {
                           return reads ? expectedFrame(unusualPhantom(), kUnusualSlice) : Frame();
                       }});
    }
    for (const ReadPastFile& f : readPastFiles())
        if (!hostileNames.count(f.name)) all.push_back({"read past: " + f.name, f.write, f.reference});
    // A stream the check takes under a syntax reads as DicomImage reads it
    // under its own.
    for (const JpegStreamKind& kind : jpegStreamKinds())
        for (E_TransferSyntax syntax : jpegSyntaxes())
            all.push_back({std::string(kind.name) + " under " + DcmXfer(syntax).getXferName(),
                           [kind, syntax](const std::string& path) { writeJpegStreamAs(path, kind, syntax); },
                           [kind](const std::string& path) {
                               // A stream the check refuses expects no slice; for one it takes,
                               // the reference is DCMTK's decode of the same stream written under
                               // its own syntax.
                               if (!checkTakes(path)) return Frame();
                               TempDir dir;
                               writeJpegStream(dir / "own.dcm", kind);
                               return dcmtkFrame0(dir / "own.dcm");
                           }});
    return all;
}

}  // namespace dicomtest
