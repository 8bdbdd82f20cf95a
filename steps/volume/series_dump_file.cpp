/*
 * Writes the head, the slices in order and the end record to one file, and throws when closing
 * reports a failure.
 */
#include "series_dump_file.h"

#include "bio.h"

void writeSeriesDumpFile(const char* path, const varRef& head, const std::vector<varRef>& slices, const varRef& end)
{
    BIOfs file(path, true);
    head.write(file);
    for (const varRef& slice : slices) slice.write(file);
    end.write(file);
    if (!file.close()) throw "Write Error";
}
