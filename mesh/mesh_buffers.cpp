/*
 * Creates OpenGL buffer objects for mesh records and tells drawing where to read them. Small
 * records with their own "vert" are packed by fillBatch, from the record being drawn onward, into
 * batch buffers whose places are kept in shared_. create hands a record its place, marking it
 * given, or else makes private buffers. sources turns a given place into byte offsets. The
 * destructor drops places filled this frame that no record took, so they are refilled on a later
 * frame. NewBuffer deletes its name unless keep was called, so an exception before that point
 * releases the buffer.
 */
#include "mesh_buffers.h"

#include <algorithm>
#include <vector>

namespace {

// A buffer name that is deleted again unless kept.
class NewBuffer {
public:
    NewBuffer() { glGenBuffersARB(1, &name_); }
    ~NewBuffer()
    {
        // Zero means the name was kept or never generated, so there is nothing to delete.
        if (name_) glDeleteBuffersARB(1, &name_);
    }
    NewBuffer(const NewBuffer&) = delete;
    NewBuffer& operator=(const NewBuffer&) = delete;
    GLuint name() const { return name_; }
    GLuint keep()
    {
        const GLuint kept = name_;
        name_ = 0;
        return kept;
    }

private:
    GLuint name_ = 0;
};

bool indicesInRange(const TripleRows<int>& triangles, int vertexRows)
{
    const int* index = triangles.data;
    const size_t n = 3 * size_t(triangles.count);
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned>(index[i]) >= static_cast<unsigned>(vertexRows)) return false;
    return true;
}

// Normals for the rows of positions; rows missing at the end read as zero.
void appendNormals(std::vector<float>& out, const TripleRows<float>& positions, const TripleRows<float>& normals)
{
    // For example, 10 position rows and 8 normal rows copy 24 normal floats and then add 6 zeros;
    // normal rows beyond the positions are dropped.
    const size_t f = 3 * size_t(positions.count);
    const size_t given = std::min(f, 3 * size_t(normals.count));
    out.insert(out.end(), normals.data, normals.data + given);
    out.resize(out.size() + (f - given), 0.0f);
}

void upload(GLenum target, GLuint buffer, size_t bytes, const void* data)
{
    glBindBufferARB(target, buffer);
    glBufferDataARB(target, GLsizeiptrARB(bytes), data, GL_STATIC_DRAW_ARB);
}

bool smallMesh(int vertices, int triangles)
{
    return vertices <= kSmallMeshVertices && triangles <= kSmallMeshTriangles;
}

// The arrays of a record that can share buffers.
struct SmallRecord {
    TripleRows<float> positions, normals;
    TripleRows<int> triangles;
};

// True with its arrays when the record has no buffers yet, its own small
// "vert" with "norm", and triangles within its vertices.
bool smallRecord(const varRef& record, SmallRecord& out)
{
    try {
        // Excludes records that already have buffers and records that index another record's
        // vertex array.
        if (record.exists("vboi") || record.exists("vbo") || !record.exists("vert")) return false;
        out.positions = floatRows(record, "vert");
        out.triangles = intRows(record, "verti");
        if (!smallMesh(out.positions.count, out.triangles.count)) return false;
        if (!indicesInRange(out.triangles, out.positions.count)) return false;
        out.normals = floatRows(record, "norm");
        return true;
    } catch (...) {
        return false;  // the record's own draw reports nothing either
    }
}

}  // namespace

FrameBuffers::~FrameBuffers()
{
    // Only keys filled this frame are checked; places already given stay for sources on later
    // frames.
    for (const void* key : kept_) {
        const auto it = shared_.find(key);
        if (it != shared_.end() && !it->second.given) shared_.erase(it);
    }
}

void FrameBuffers::fillBatch(const cNameSpaceArray& meshes, int from)
{
    std::vector<float> positions, normals;
    std::vector<int> indices;
    std::vector<std::pair<const void*, SharedBufferPlace>> places;
    unsigned vertices = 0, triangles = 0;
    // Skips records that are not small, and stops at the first small one that would overflow the
    // batch.
    for (int j = from; j < meshes.size(); ++j) {
        SmallRecord r;
        if (!smallRecord(meshes[j], r)) continue;
        // For example, 65000 vertices already packed plus a record of 1000 vertices exceeds 65536
        // and ends the batch.
        if (vertices + unsigned(r.positions.count) > unsigned(kBatchVertices) ||
            triangles + unsigned(r.triangles.count) > unsigned(kBatchTriangles))
            break;
        positions.insert(positions.end(), r.positions.data, r.positions.data + 3 * size_t(r.positions.count));
        appendNormals(normals, r.positions, r.normals);
        // Indices are copied unchanged, relative to the record's own vertices; sources moves the
        // vertex pointers to the record's first row so they still resolve.
        indices.insert(indices.end(), r.triangles.data, r.triangles.data + 3 * size_t(r.triangles.count));
        SharedBufferPlace place;
        place.firstVertex = vertices;
        place.firstTriangle = triangles;
        places.emplace_back(meshes[j].value(), place);
        vertices += unsigned(r.positions.count);
        triangles += unsigned(r.triangles.count);
    }
    if (places.empty()) return;

    NewBuffer vertexBuffer, indexBuffer;
    // The vertex buffer holds all positions followed by all normals in the same order, so a
    // record's normals sit batchVertices rows after its positions.
    positions.insert(positions.end(), normals.begin(), normals.end());
    upload(GL_ARRAY_BUFFER_ARB, vertexBuffer.name(), positions.size() * sizeof(float), positions.data());
    upload(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer.name(), indices.size() * sizeof(int), indices.data());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    // Names are kept only after both uploads succeed.
    const GLuint vertexName = vertexBuffer.keep(), indexName = indexBuffer.keep();
    for (auto& [key, place] : places) {
        place.vertexBuffer = vertexName;
        place.indexBuffer = indexName;
        place.batchVertices = vertices;
        // Replaces any earlier place of the same record.
        shared_[key] = place;
        kept_.push_back(key);
    }
}

bool FrameBuffers::create(const cNameSpaceArray& meshes, int index, const TripleRows<int>& triangles,
                          const SharedVertices& vertices)
{
    const int vertexRows = vertices.rows().count;
    // Checks against the current vertex rows, which belong to another record when this one has no
    // "vert".
    if (!indicesInRange(triangles, vertexRows)) return false;
    const varRef& record = meshes[index];
    const bool ownVertices = record.exists("vert");
    TripleRows<float> normals;
    if (ownVertices) normals = floatRows(record, "norm");

    if (ownVertices && smallMesh(vertexRows, triangles.count) && !record.exists("vbo")) {
        auto it = shared_.find(record.value());
        // A missing place, or one already taken, means no open batch covers this record, so one is
        // filled from here. smallRecord can still leave it out, which is why the second lookup may
        // fail.
        if (it == shared_.end() || it->second.given) {
            fillBatch(meshes, index);
            it = shared_.find(record.value());
        }
        if (it != shared_.end() && !it->second.given) {
            record.add("vbo", int(it->second.vertexBuffer));
            record.add("vboi", int(it->second.indexBuffer));
            it->second.given = true;
            return true;
        }
    }

    shared_.erase(record.value());  // buffers of its own: no place in a batch
    NewBuffer indexBuffer;
    // 12 bytes per row: three 4-byte values.
    upload(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer.name(), 12 * size_t(triangles.count), triangles.data);
    if (ownVertices) {
        NewBuffer vertexBuffer;
        {
            // The scope frees the copied vertex data right after the upload.
            std::vector<float> data(vertices.rows().data, vertices.rows().data + 3 * size_t(vertexRows));
            appendNormals(data, vertices.rows(), normals);
            upload(GL_ARRAY_BUFFER_ARB, vertexBuffer.name(), data.size() * sizeof(float), data.data());
        }
        record.add("vbo", int(vertexBuffer.name()));
        // The name is kept only once the record holds it.
        vertexBuffer.keep();
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    record.add("vboi", int(indexBuffer.name()));
    indexBuffer.keep();
    return true;
}

FrameBuffers::Sources FrameBuffers::sources(const varRef& record, const varRef* vbo, const varRef& vboi,
                                            int vertexRows) const
{
    Sources s;
    s.vertices.buffer = vbo ? GLuint(vbo->rInt()) : 0;
    // Without a batch place, positions start at 0 and normals follow the record's rows; for
    // example, 100 rows put the normals at byte 1200.
    s.vertices.normals = 12 * size_t(vertexRows);
    s.indices.buffer = GLuint(vboi.rInt());
    const auto it = shared_.find(record.value());
    // A place counts only if it was taken and its index buffer matches the record's "vboi";
    // otherwise the private-buffer offsets stand.
    if (it == shared_.end() || !it->second.given || it->second.indexBuffer != s.indices.buffer) return s;
    const SharedBufferPlace& place = it->second;
    s.vertices.positions = 12 * size_t(place.firstVertex);
    // For example, batchVertices 5000 and firstVertex 300 give positions at byte 3600 and normals
    // at 12 × 5300 = 63600.
    s.vertices.normals = 12 * (size_t(place.batchVertices) + place.firstVertex);
    s.indices.offset = 12 * size_t(place.firstTriangle);
    return s;
}
