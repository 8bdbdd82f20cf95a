// Marching the volume within a byte budget for the stored mesh tree.
#pragma once

#include <cstdint>

class ImageStorage;

// Stored size of one marched mesh tree that makeMesh accepts.
constexpr int64_t kMeshBudget = 150000000;

// Marches the volume at its display level; while the tree's stored size is
// above the budget, marches again with the slice reduction estimated from
// that size. Returns the reduction of the accepted march.
int marchWithinBudget(ImageStorage& image, int64_t budget = kMeshBudget);
