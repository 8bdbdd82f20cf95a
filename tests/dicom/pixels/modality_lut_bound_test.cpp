// The modality LUT bound: DicomImage loads a LUT's descriptor and data whole,
// so they may hold no more than the descriptor's three values and its entries.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmdata/dcvrss.h>

#include "modality_lut_bound.h"

namespace {
// A data set whose Modality LUT Sequence's first item has this descriptor
// (signed when asked) and `dataWords` words of LUT Data (none: no element).
DcmDataset withLut(const std::vector<Uint16>& descriptor, bool signedDescriptor, long dataWords)
{
    // The item, its elements and the sequence are allocated with new and inserted, so the
    // containers receiving them own them.
    DcmDataset ds;
    auto* item = new DcmItem();
    if (signedDescriptor) {
        // Written as SS so the second value can be negative; the Uint16 values convert back, so
        // Uint16(-100) is stored as -100.
        auto* d = new DcmSignedShort(DcmTag(DCM_LUTDescriptor, EVR_SS));
        std::vector<Sint16> values(descriptor.begin(), descriptor.end());
        d->putSint16Array(values.data(), static_cast<unsigned long>(values.size()));
        item->insert(d);
    } else {
        item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor.data(), static_cast<unsigned long>(descriptor.size()));
    }
    // A negative count leaves LUT Data out; zero would insert an empty element.
    if (dataWords >= 0) {
        auto* data = new DcmOtherByteOtherWord(DcmTag(DCM_LUTData, EVR_OW));
        // Every word is 7; only the element's length matters to the bound.
        const std::vector<Uint16> words(static_cast<size_t>(dataWords), 7);
        data->putUint16Array(words.data(), static_cast<unsigned long>(words.size()));
        item->insert(data);
    }
    auto* sequence = new DcmSequenceOfItems(DCM_ModalityLUTSequence);
    sequence->append(item);
    ds.insert(sequence);
    return ds;
}
}  // namespace

TEST(ModalityLutBound, DataNoLongerThanTheDescriptorsEntries)
{
    struct Case {
        const char* name;
        std::vector<Uint16> descriptor;
        bool signedDescriptor;
        long dataWords;
        bool taken;
    };
    // The bound is entries times bits over 16, rounded up: 4095 entries of 8 bits need 2048 words,
    // and a first value of 0 stands for 65536 entries; fewer words than that pass, four descriptor
    // values are refused, and two pass whatever the data's length.
    const Case cases[] = {
        {"4096 entries of 16 bits", {4096, 0, 16}, false, 4096, true},
        {"one word more", {4096, 0, 16}, false, 4097, false},
        {"8-bit entries, two to a word", {4095, 0, 8}, false, 2048, true},
        {"fewer entries than declared (DicomImage takes those)", {4096, 0, 16}, false, 100, true},
        {"0 declares 65536", {0, 0, 16}, false, 65536, true},
        {"... and no more", {0, 0, 16}, false, 65537, false},
        {"a signed descriptor", {4096, Uint16(-100), 16}, true, 4096, true},
        {"a signed descriptor, one word more", {4096, Uint16(-100), 16}, true, 4097, false},
        {"a fourth value in the descriptor", {4096, 0, 16, 0}, false, 4096, false},
        {"two values: DicomImage ignores the table and its data", {4096, 0}, false, 70000, true},
        {"no LUT Data", {4096, 0, 16}, false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcmDataset ds = withLut(c.descriptor, c.signedDescriptor, c.dataWords);
        EXPECT_EQ(modalityLutWithinDescriptor(ds), c.taken);
    }
    // A data set with no Modality LUT Sequence passes.
    DcmDataset none;
    EXPECT_TRUE(modalityLutWithinDescriptor(none));
}
