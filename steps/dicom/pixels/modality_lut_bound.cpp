#include "modality_lut_bound.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcsequen.h>

namespace {
constexpr Uint32 kDescriptorBytes = 3 * 2;
constexpr uint64_t kEntriesOfZero = 65536;

DcmElement* elementOf(DcmItem& item, const DcmTagKey& tag)
{
    DcmElement* element = nullptr;
    return item.findAndGetElement(tag, element, OFFalse).good() ? element : nullptr;
}

// The first value, unsigned or signed as DicomImage takes it; false when
// there is none.
bool declaredEntries(DcmElement& descriptor, uint64_t& entries)
{
    Uint16 value = 0;
    Sint16 signedValue = 0;
    if (descriptor.getUint16(value, 0).bad()) {
        if (descriptor.getSint16(signedValue, 0).bad()) return false;
        value = static_cast<Uint16>(signedValue);
    }
    entries = value == 0 ? kEntriesOfZero : value;
    return true;
}
}  // namespace

bool modalityLutWithinDescriptor(DcmDataset& ds)
{
    DcmSequenceOfItems* sequence = nullptr;
    if (ds.findAndGetSequence(DCM_ModalityLUTSequence, sequence, OFFalse).bad() || !sequence || sequence->card() == 0)
        return true;
    DcmItem* item = sequence->getItem(0);
    DcmElement* descriptor = item ? elementOf(*item, DCM_LUTDescriptor) : nullptr;
    if (!descriptor) return true;
    // Fewer than three values: DicomImage ignores the table without its data.
    const Uint32 descriptorBytes = descriptor->getLengthField();
    if (descriptorBytes > kDescriptorBytes) return false;
    uint64_t entries = 0;
    if (descriptorBytes < kDescriptorBytes || !declaredEntries(*descriptor, entries)) return true;
    const DcmElement* data = elementOf(*item, DCM_LUTData);
    return !data || uint64_t(data->getLengthField()) <= entries * 2;
}
