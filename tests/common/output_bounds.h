// What reading an input file may print: standard output within 64 times the
// file and 1 MB, standard error within 1 MB.
#pragma once

#include <cstdint>

constexpr uint64_t kStderrBound = uint64_t(1) << 20;
inline uint64_t stdoutBound(uint64_t inputBytes) { return 64 * inputBytes + (uint64_t(1) << 20); }
