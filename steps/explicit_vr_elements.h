// Element headers of a DICOM byte stream in explicit VR little endian (the
// meta header, and the data set of every compressed transfer syntax), read
// without DCMTK.
#pragma once

#include <cstddef>
#include <cstdint>

// VRs whose length field has 4 bytes (after 2 reserved ones).
bool hasLongLength(const char* vr);

// True when every element, item and fragment from `at` to the end of the
// `n` bytes declares a length that fits in the bytes after its header, so
// that parsing them allocates no more than the stream holds. False also for
// what this walk does not follow (an unknown VR, a value of undefined length
// other than a sequence or encapsulated pixel data).
bool elementLengthsFit(const char* p, size_t n, size_t at);
