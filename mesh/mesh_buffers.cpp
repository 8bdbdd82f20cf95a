#include "mesh_buffers.h"

#include <algorithm>
#include <vector>

#include "gpu_util_gl.h"

namespace {

// A buffer name that is deleted again unless kept.
class NewBuffer {
public:
    NewBuffer() { glGenBuffersARB(1, &name_); }
    ~NewBuffer()
    {
        if (name_) glDeleteBuffersARB(1, &name_);
    }
    NewBuffer(const NewBuffer&) = delete;
    NewBuffer& operator=(const NewBuffer&) = delete;
    GLuint name() const { return name_; }
    int keep()
    {
        const GLuint kept = name_;
        name_ = 0;
        return static_cast<int>(kept);
    }

private:
    GLuint name_ = 0;
};

bool indicesInRange(const TripleRows<int>& triangles, const SharedVertices& vertices)
{
    const int* index = triangles.data;
    const size_t n = 3 * size_t(triangles.count);
    for (size_t i = 0; i < n; ++i)
        if (!vertices.holds(index[i])) return false;
    return true;
}

// Positions then normals, 2 F floats; normals missing at the end read as zero.
std::vector<float> vertexBufferData(const TripleRows<float>& positions, const TripleRows<float>& normals)
{
    const size_t f = 3 * size_t(positions.count);
    std::vector<float> data(2 * f, 0.0f);
    std::copy(positions.data, positions.data + f, data.begin());
    const size_t given = std::min(f, 3 * size_t(normals.count));
    std::copy(normals.data, normals.data + given, data.begin() + f);
    return data;
}

}  // namespace

bool createMeshBuffers(const varRef& record, const TripleRows<int>& triangles, const SharedVertices& vertices)
{
    if (!indicesInRange(triangles, vertices)) return false;
    const bool ownVertices = record.exists("vert");
    TripleRows<float> normals;
    if (ownVertices) normals = floatRows(record, "norm");

    NewBuffer indexBuffer;
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer.name());
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(12 * size_t(triangles.count)), triangles.data,
                    GL_STATIC_DRAW_ARB);
    if (ownVertices) {
        NewBuffer vertexBuffer;
        {
            const std::vector<float> data = vertexBufferData(vertices.rows(), normals);
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer.name());
            glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(data.size() * sizeof(float)), data.data(),
                            GL_STATIC_DRAW_ARB);
        }
        record.add("vbo", int(vertexBuffer.name()));
        vertexBuffer.keep();
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    record.add("vboi", int(indexBuffer.name()));
    indexBuffer.keep();
    return true;
}
