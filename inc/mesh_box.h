// Bounding boxes of the records of a mesh tree.
#pragma once

#include "value_tree.h"

// Writes "centerX" .. "maxSize" on every record of root's "meshes"; records with
// more than 999 triangles are sampled on every 100th triangle.
void xr_objects_info(varRef& root);
// threads: 0 takes the machine's cores (at most 8); the result is the same for any count.
void xr_objects_info(varRef& root, int threads);
