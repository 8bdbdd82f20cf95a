// The GL buffers of mesh records: "vboi" holds a record's triangles, "vbo"
// (only on records with their own "vert") its positions followed by its
// normals. The driver spends about a kilobyte on every buffer object, more
// than a small mesh holds, so small records share their buffers: the records
// met in one frame are packed, in list order, into batches of one vertex and
// one index buffer, and each record still names its batch in "vbo" and
// "vboi" from its first draw on.
#pragma once

#include <cstddef>
#include <vector>

#include "gpu_util_gl.h"
#include "shared_mesh_buffers.h"
#include "shared_vertices.h"

// A record with its own vertices shares buffers when it has at most this many
// vertices and triangles.
constexpr int kSmallMeshVertices = 1024;
constexpr int kSmallMeshTriangles = 1024;
// A batch holds at most this many vertices and triangles (1.5 MB and 768 kB).
constexpr int kBatchVertices = 65536;
constexpr int kBatchTriangles = 65536;

// Where drawing reads a record's data: buffers and byte offsets.
struct VertexSource {
    GLuint buffer = 0;  // none
    size_t positions = 0;
    size_t normals = 0;
};
struct IndexSource {
    GLuint buffer = 0;
    size_t offset = 0;
};

// The buffers made during one frame. Batches are filled ahead with the small
// records that follow the one being drawn; what the frame did not reach is
// released from the record table when the frame ends.
class FrameBuffers {
public:
    explicit FrameBuffers(SharedMeshBuffers& shared) : shared_(shared) {}
    ~FrameBuffers();
    FrameBuffers(const FrameBuffers&) = delete;
    FrameBuffers& operator=(const FrameBuffers&) = delete;

    // Gives record `index` of meshes (which has no "vboi" yet) its buffers and
    // adds their names. False, creating nothing, when a triangle indexes
    // outside the vertex array.
    bool create(const cNameSpaceArray& meshes, int index, const TripleRows<int>& triangles,
                const SharedVertices& vertices);

    // Where drawing reads the record's data, from its "vbo" (null when it has
    // none) and "vboi"; vertexRows: the rows of its own "vert".
    struct Sources {
        VertexSource vertices;
        IndexSource indices;
    };
    Sources sources(const varRef& record, const varRef* vbo, const varRef& vboi, int vertexRows) const;

private:
    // Packs the small records from meshes[from] on that have no buffers yet
    // into a new batch, as many as it holds, and keeps their places.
    void fillBatch(const cNameSpaceArray& meshes, int from);

    SharedMeshBuffers& shared_;
    std::vector<const void*> kept_;  // records with a place that they may not take
};
