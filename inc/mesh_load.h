// Loading a mesh file of any of the three formats the viewer reads.
#pragma once

#include <cstdint>

#include "value_tree.h"

// What loading a file may print on standard output: the reader's echo and the
// loaded tree's two listings (under "namespace::", then the meshes' frame under
// "root"). A file whose tree would list longer is refused.
constexpr uint64_t meshOutputAllowance(uint64_t fileBytes) { return 60 * fileBytes + (uint64_t(960) << 10); }

// Tries the path as a value-tree file, a 3DS file and a DirectX text file, in
// this order, and leaves root on the loaded tree, or on the frame within it
// that holds "meshes" (first frames only, at most ten levels down), listing
// both on standard output. Throws "[frames] not found" when no such namespace
// is reached, as after a refusal.
void loadMeshFile(varRef& root, const char* path);
