// The small phantom series the DICOM fuzz target starts from: two 16 x 16
// slices in every layout and codec the reader takes.
#pragma once

#include <vector>

#include "dicom_fixtures.h"

namespace dicomfx {

struct SeedSeries {
    const char* name;
    Phantom phantom;
};

std::vector<SeedSeries> seedSeries();

}  // namespace dicomfx
