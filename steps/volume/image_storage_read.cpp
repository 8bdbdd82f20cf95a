#include <iostream>

#include "bio.h"
#include "image_storage.h"

void ImageStorage::readDump(const char* path)
{
    const int64_t takenBefore = slicesTaken;
    {
        BIOfs file(path, false);
        try {
            for (;;) {
                varRef block;
                block.read(file);
                process(block);
            }
        } catch (...) {
            // A block that does not read is the end of the file.
        }
    }
    // Slices of an earlier series do not count: this file must bring its own.
    requireNewSlices(takenBefore);
    if (streamOpen) {
        // The file ends before its end record: finish the series with the
        // slices taken, so geometry, texture and cursor match them.
        varRef end;
        end.create(tNameSpace);
        end.add("eventType", static_cast<int>(STEP_END));
        process(end);
    }
}
