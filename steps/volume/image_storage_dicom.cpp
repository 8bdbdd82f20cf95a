/*
 * Reads a series by sending one head request to a reader chain whose next step is this store, so
 * the reader's head, data and end events come back through process. The reader is destroyed before
 * requireNewSlices checks that the read added slices. When seriesPath is given, the series is
 * written to that file and the process exits.
 */
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>

#include "image_storage.h"
#include "scope_timer.h"
#include "series_dump_file.h"
#include "step_factories.h"
#include "trace.h"

void ImageStorage::dicomRead(const char* directory, const char* seriesPath, bool cached)
{
    TRACE("Dicom Read");
    ScopeTimer timer("Dicom Read");

    varRef request;
    request.create(tNameSpace);
    request.add("eventType", static_cast<int>(STEP_HEAD));
    request.add("filename", directory);
    request.add("reject", reject ? 1 : 0);
    request.add("entry", entry);
    if (cached) {
        request.dump("rInit::");
        request.add("root", header["root"].rNs());
    }
    if (log) request.add("log", 1);

    const int64_t takenBefore = slicesTaken;
    std::unique_ptr<cChain> reader(create_dicom1());
    std::cout << "" << std::setw(15) << static_cast<void*>(reader.get()) << " dicomRead\n";
    reader->setNext(this);
    reader->process(request);
    reader.reset();

    requireNewSlices(takenBefore);
    if (!seriesPath) return;

    seriesInfo.rNs().clear();
    header.remove("entries");
    writeSeriesDumpFile(seriesPath, header, images, endRecord);
    exit(0);
}
