// Splitting record 0 of a mesh tree into its connected parts.
#pragma once

#include "value_tree.h"

// Connected parts share record 0's vertex array: the largest part replaces record
// 0's "verti", every further part becomes a record with "verti" only (while
// "meshes" holds fewer than 2000 records). Parts of 3 triangles or fewer are dropped.
void xr_split_objects_recreate(varRef& root);
// threads: 0 takes the machine's cores (at most 8); the result is the same for any count.
void xr_split_objects_recreate(varRef& root, int threads);

// Connected parts with compacted vertex arrays, appended from the most vertices
// down; record 0 is erased.
void xr_split_objects(varRef& root);
void xr_split_objects(varRef& root, int threads);
