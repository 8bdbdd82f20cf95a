// Loading a mesh file of any of the three formats the viewer reads.
#pragma once

#include "value_tree.h"

// Tries the path as a value-tree file, a 3DS file and a DirectX text file, in
// this order, and leaves root on the loaded tree, or on the frame within it
// that holds "meshes" (first frames only, at most ten levels down). Throws
// "[frames] not found" when no such namespace is reached.
void loadMeshFile(varRef& root, const char* path);
