// The GL buffers of a mesh record: "vboi" holds its triangles, "vbo" (only on
// records with their own "vert") the positions followed by the normals.
#pragma once

#include "shared_vertices.h"

// Creates the buffers of a record that has no "vboi" yet and adds their names.
// False, creating nothing, when a triangle indexes outside the vertex array.
bool createMeshBuffers(const varRef& record, const TripleRows<int>& triangles, const SharedVertices& vertices);
