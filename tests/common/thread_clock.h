// CPU time of the calling thread, for benchmarks that time parts of an
// iteration themselves.
#pragma once

#include <ctime>

inline double threadCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}
