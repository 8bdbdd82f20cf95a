// Where small mesh records lie in the GL buffers they share.
#pragma once

#include <unordered_map>

// One record's data in a shared vertex buffer (the batch's positions, then its
// normals) and a shared index buffer.
struct SharedBufferPlace {
    unsigned vertexBuffer = 0;   // GL names, as in the record's "vbo" and "vboi"
    unsigned indexBuffer = 0;
    unsigned firstVertex = 0;    // row of its first position
    unsigned batchVertices = 0;  // rows of positions in the buffer
    unsigned firstTriangle = 0;
    bool given = false;  // the record holds the names; otherwise kept for it during one frame
};

// Keyed by the record's namespace.
using SharedMeshBuffers = std::unordered_map<const void*, SharedBufferPlace>;
