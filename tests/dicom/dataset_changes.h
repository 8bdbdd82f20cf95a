// Changes to a slice's dataset before it is saved, for files a test breaks
// or bends on purpose.
#pragma once

#include <functional>

#include <dcmtk/dcmdata/dcdatset.h>

namespace dicomtest {

using Mutation = std::function<void(DcmDataset&)>;

inline Mutation removeTag(const DcmTagKey& tag)
{
    return [tag](DcmDataset& ds) { ds.findAndDeleteElement(tag); };
}

inline Mutation setTag(const DcmTagKey& tag, const char* value)
{
    return [tag, value](DcmDataset& ds) { ds.putAndInsertString(tag, value); };
}

inline Mutation setUint16(const DcmTagKey& tag, Uint16 value)
{
    return [tag, value](DcmDataset& ds) { ds.putAndInsertUint16(tag, value); };
}

}  // namespace dicomtest
