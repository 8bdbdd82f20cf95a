#include "dicom_legal_files.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_fixtures.h"
#include "dicom_form_faults.h"
#include "dicom_seed_series.h"
#include "dicom_structure_files.h"
#include "dicom_unusual.h"

namespace dicomfx {

std::vector<LegalFile> legalFiles()
{
    std::vector<LegalFile> files;
    for (const SeedSeries& s : seedSeries())
        files.push_back({std::string("phantom: ") + s.name,
                         [p = s.phantom](const std::string& path) { saveSlice(*phantomSlice(p, 1), path, p.codec); }});
    files.push_back({"phantom: implicit VR", [](const std::string& path) {
                         phantomSlice(Phantom(), 1)->saveFile(path.c_str(), EXS_LittleEndianImplicit);
                     }});
    files.push_back({"phantom: deflated", [](const std::string& path) { writeDeflatedSlice(path, Phantom(), 1); }});
    for (const UnusualFile& u : unusualFiles())
        if (!u.large) files.push_back({"unusual: " + u.name, u.write, u.oneFragment});
    for (const FormFault& f : formFaults())
        files.push_back({"form: " + f.name, f.write, f.dcmtkDecodes ? nullptr : f.writeClean});
    return files;
}

}  // namespace dicomfx
