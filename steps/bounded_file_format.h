// A DICOM file parsed by DCMTK only when its structure is sound
// (dicom_structure.h), holding its share of the header bytes in flight for as
// long as it lives: its data set is freed before the share goes back.
#pragma once

#include <cstdint>
#include <string>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "header_allowance.h"

class BoundedFileFormat : private HeaderShare, public DcmFileFormat {
public:
    HeaderShare& share() { return *this; }
};

// Parses the file from disk, values longer than maxReadLength left in it,
// holding the share of its parse when one is given. False, with nothing
// parsed, for a file that is not regular or not sound.
bool loadBoundedFile(const std::string& path, uint32_t maxReadLength, DcmFileFormat& file, HeaderShare* share);
