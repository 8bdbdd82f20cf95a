// What parsing a DICOM file may cost: the nesting DCMTK's parser recurses
// through, the memory one parsed file may hold, and the memory all parsed
// files of the process may hold at once.
#pragma once

#include <cstdint>

// Sequences nested in sequences: DCMTK's parser takes about 1.5 kB of stack
// per level (an 8 MB thread stack ends near 5,600); structured reports nest
// 10 to 20 deep.
constexpr int kMaxSequenceDepth = 128;

// Values longer than this are left in the file when a header is parsed from
// it, and read when used.
constexpr uint32_t kHeaderReadLength = 4096;

// What the parse of one file may hold: DCMTK's objects (kParsedObjectBytes
// each), the values it loads, and the file's bytes when it is parsed from
// memory. A deflated data set counts whole, as DCMTK loads every value of it.
constexpr uint64_t kHeaderAllowanceBytes = uint64_t(64) << 20;
// What the parsed files of all threads may hold at once.
constexpr uint64_t kHeaderBytesInFlight = uint64_t(128) << 20;
// One element, item or sequence as DCMTK holds it, its value aside (measured:
// 240 to 380 bytes).
constexpr uint64_t kParsedObjectBytes = 400;

// A share of the bytes in flight, given back when its holder ends.
class HeaderShare {
public:
    HeaderShare() = default;
    ~HeaderShare() { release(); }
    HeaderShare(const HeaderShare&) = delete;
    HeaderShare& operator=(const HeaderShare&) = delete;

    // Gives back what is held, then waits until `bytes` (at most
    // kHeaderBytesInFlight) are free and holds them.
    void take(uint64_t bytes);
    void release();

private:
    uint64_t held_ = 0;
};

// The bytes in flight now (for tests).
uint64_t headerBytesInFlight();
