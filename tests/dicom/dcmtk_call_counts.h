// Calls DCMTK's parser makes into two of its own functions, counted: this
// test program defines them, so the dynamic linker binds libdcmdata's calls
// to them (it makes them through its procedure linkage table), and each
// counts and hands on to DCMTK's own. The work DCMTK does on a file shows as
// a count, not as time.
#pragma once

#include <cstdint>

struct DcmtkCallCounts {
    uint64_t creatorChecks = 0;  // DcmPrivateTagCacheEntry::isPrivateCreatorFor: one creator compared
    uint64_t stepsBack = 0;      // DcmList::seek(ELP_prev): one step back along a list
};

// Counts from zero on, on this thread's calls and any other's.
void startCountingDcmtkCalls();
DcmtkCallCounts dcmtkCallCounts();
