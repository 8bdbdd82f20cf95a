// Stored samples of a grey slice to the reader's 16-bit samples: the modality
// value (stored x slope + intercept) + 32768, kept modulo 65536.
#pragma once

#include <cstddef>
#include <cstdint>

struct SampleMapping {
    int bitsStored = 16;  // 1 to 16, the low bits of each 16-bit sample
    bool isSigned = false;
    int32_t slope = 1;
    int32_t intercept = 0;
};

// In place; the bits above bitsStored are ignored (signed samples take their
// sign from bit bitsStored - 1).
void mapStoredSamples(uint16_t* samples, size_t count, const SampleMapping& m);

// The range of possible modality values.
void modalityRange(const SampleMapping& m, double& vmin, double& vmax);
