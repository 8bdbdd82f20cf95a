// Export of the junk set: compact copies of the junk meshes, welded when
// large, written as DirectX text ("res.x") or OBJ ("res.obj").
#pragma once

#include "value_tree.h"

// Adds "meshes" to target with a copy of every source record whose
// "disablePaint" is 1, each holding only the vertices its triangles use;
// copies of more than 3000 vertices are welded.
void reformatMesh(varRef& source, varRef& target);
// threads: 0 takes the machine's cores (at most 8); the result is the same for any count.
void reformatMesh(varRef& source, varRef& target, int threads);
// As reformatMesh; with clearRoot every record is copied, the source is
// emptied and finally shares the target's value.
void reformatMeshClearRoot(varRef& source, varRef& target, bool clearRoot);

// Writes the junk set to "res.x" in the working directory; never throws.
void SaveAsX(varRef& root);
// Writes the junk set to "res.obj" in the working directory; never throws.
void SaveAsObj(varRef& root);
