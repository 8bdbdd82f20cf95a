// What the reader takes from one file, as text and samples to compare: its
// record (as dumped), the descriptive strings of its header, why the header
// pass dropped it, and frame 0's samples and range.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "array_samples.h"
#include "dicom_reader.h"
#include "slice_decoder.h"

inline std::string dumped(const varRef& record)
{
    std::ostringstream out;
    record.dump("", out);
    return out.str();
}

inline std::string stringsOf(const DescriptiveStrings& strings)
{
    std::string out;
    for (const auto& [key, value] : strings) out += std::string(key) + "=" + value + "\n";
    return out;
}

struct ReaderTakes {
    bool accepted = false;  // the header pass took the record
    std::string record;
    std::string strings;
    std::string dropped;
    std::vector<uint16_t> samples;  // empty when frame 0 was not decoded
    double vmin = 0, vmax = 0;
};

// The header pass as the index runs it (strict checks off), then the decode
// of the file on its own.
inline ReaderTakes readerTakes(const std::string& path)
{
    ReaderTakes t;
    varRef record;
    record.create(tNameSpace);
    std::optional<int> announce;
    HeaderExtras extras;
    t.accepted = readHeaderAttributes(path, false, false, record, announce, &extras);
    t.record = dumped(record);
    t.dropped = extras.dropped;
    const auto slice = decodeSlice(path, nullptr, true);
    if (slice->descriptive) t.strings = stringsOf(*slice->descriptive);
    if (slice->ok) {
        t.samples = samplesOf(slice->data);
        t.vmin = slice->vmin;
        t.vmax = slice->vmax;
    }
    return t;
}
