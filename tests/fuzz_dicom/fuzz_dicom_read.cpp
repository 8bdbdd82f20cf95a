// Fuzzes the read of a DICOM directory: the input becomes one to three files
// of a scratch directory, which the reader indexes, whose headers it reads and
// whose first series it decodes on its worker threads, as "-in DIR" does.
#include <algorithm>
#include <filesystem>
#include <string>

#include <dcmtk/oflog/oflog.h>

#include "dicom_input_files.h"
#include "fuzz_scratch.h"
#include "quiet_streams.h"
#include "step_chain.h"
#include "step_factories.h"

namespace {
// Touches every sample of every slice it is given.
struct SampleSink : cChain {
    unsigned sum = 0;
    void process(varRef& event) override
    {
        varRef data;
        if (!event.find("data", data)) return;
        const cArray& a = data.rCa();
        const auto* s = a.ptr<unsigned short>();
        for (int k = 0; k < a.width * a.height; ++k) sum += s[k];
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DicomInput input = splitDicomInput(data, size);
    const std::string dir = scratchFolder() / "input";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < input.files.size(); ++i)
        writeScratch(dir + "/f" + std::to_string(i) + ".dcm", input.files[i].data(), input.files[i].size());

    QuietStreams quiet;
    varRef request;
    request.create(tNameSpace);
    request.add("eventType", int(STEP_HEAD));
    request.add("filename", dir);
    request.add("reject", input.flags & kFlagReject ? 1 : 0);
    request.add("entry", 1);
    if (input.flags & kFlagLog) request.add("log", 1);
    SampleSink sink;
    cChain* reader = create_dicom1();
    reader->setNext(&sink);
    try {
        reader->process(request);
    } catch (const char*) {
        // an undecodable slice or no series: the read ends in order
    }
    delete reader;
    return 0;
}
