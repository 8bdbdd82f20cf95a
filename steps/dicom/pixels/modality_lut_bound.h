// Whether DicomImage may load the modality LUT of a data set. It loads the
// LUT Descriptor and the LUT Data of the Modality LUT Sequence's first item
// whole, and only then compares the entries the data holds with those the
// descriptor declares (taking as many as the data holds, up to 65536).
#pragma once

class DcmDataset;

// False when that item's descriptor holds more than its three values, or its
// LUT Data is longer than the entries the descriptor declares (0: 65536), at
// 16 bits each (8-bit entries take half of that).
bool modalityLutWithinDescriptor(DcmDataset& ds);
