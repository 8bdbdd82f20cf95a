// Bytes on the heap, counted by the program's replaced operator new and delete.
#pragma once

#include <cstddef>

// Bytes now allocated through operator new (usable sizes).
size_t heapLiveBytes();
// Highest heapLiveBytes() since the last heapPeakReset().
size_t heapPeakBytes();
void heapPeakReset();
