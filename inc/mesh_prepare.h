// Turns a loaded or marched mesh tree into the viewer's working form: normals,
// connected parts, boxes, the union box and "disablePaint" on every record.
#pragma once

#include "value_tree.h"

class MeshStorage;

void prepareMeshes(MeshStorage& store, bool scale, bool weld, bool split);

// The same on a bare tree; center and size receive the union box. threads: 0
// takes the machine's cores (at most 8); the result is the same for any count.
void prepareMeshTree(varRef& root, float center[3], float size[3], bool scale, bool weld, bool split,
                     int threads = 0);

// Computes "norm" of a record from its "vert" and "verti": area-weighted face
// normals smoothed twice over the triangle neighbours. "norm" is created, or
// recreated when its shape differs from "vert".
void computeMeshNormals(const varRef& record, int threads = 0);
