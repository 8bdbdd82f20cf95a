// Float voxel coordinates to indices, without undefined conversions.
#pragma once

// v truncated toward zero and limited to [0, count - 1]; 0 for NaN or count < 1.
inline int clampedIndex(float v, int count)
{
    if (!(v >= 1.0f) || count < 1) return 0;
    if (v >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(v);
}
