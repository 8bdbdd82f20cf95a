#include "mesh_draw.h"

#include <cstdint>

#include "gpu_util_gl.h"
#include "gpu_util_program.h"
#include "mesh_buffers.h"
#include "mesh_colour.h"
#include "mesh_sets.h"
#include "mesh_storage.h"

namespace {

const MeshColour kSelectedColour{200, 16, 90};

void setSelected(MeshStorage& store, int value)
{
    if (store.lightProgram) store.lightProgram->SetUniform("Selected", value);
}

void drawTriangles(GLuint indexBuffer, GLuint vertexBuffer, size_t vertexFloats, int triangleCount)
{
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(uintptr_t(4 * vertexFloats)));
    glDrawElements(GL_TRIANGLES, 3 * triangleCount, GL_UNSIGNED_INT, nullptr);
}

void drawRecords(MeshStorage& store, bool meshColor)
{
    cNameSpaceArray& meshes = store.root["meshes"].rNsa();
    SharedVertices vertices(store.root);
    size_t vertexFloats = 3 * size_t(vertices.rows().count);
    GLuint vertexBuffer = 0;  // none: the root's array has no buffer
    for (int i = 0; i < meshes.size(); ++i) {
        const varRef record = meshes[i];
        MeshColour colour = meshColour(record);
        setSelected(store, 0);
        if (i == store.selected) {
            if (meshColor)
                setSelected(store, 1);
            else
                colour = kSelectedColour;
        }
        glColor3ub(colour.r, colour.g, colour.b);

        const TripleRows<int> triangles = intRows(record, "verti");
        const bool ownVertices = vertices.visit(record);
        if (ownVertices) vertexFloats = 3 * size_t(vertices.rows().count);
        const bool buffered = record.exists("vboi") || createMeshBuffers(record, triangles, vertices);
        // Parts without their own array draw from the buffer of the record whose array they index.
        if (record.exists("vbo"))
            vertexBuffer = GLuint(record["vbo"].rInt());
        else if (ownVertices)
            vertexBuffer = 0;

        const bool drawn = isShown(record, store.junkView) && triangles.count > store.minMeshSize;
        if (drawn && buffered && vertexBuffer != 0)
            drawTriangles(GLuint(record["vboi"].rInt()), vertexBuffer, vertexFloats, triangles.count);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LINE_STIPPLE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

}  // namespace

void drawMeshes(MeshStorage& store, bool meshColor)
{
    try {
        if (!store.root.exists("meshes")) return;
    } catch (...) {
        return;  // no tree at all
    }
    try {
        glGetDoublev(GL_PROJECTION_MATRIX, store.projMatrix);
        glGetDoublev(GL_MODELVIEW_MATRIX, store.modelMatrix);
        glGetIntegerv(GL_VIEWPORT, store.viewport);
        drawRecords(store, meshColor);
    } catch (...) {
        // A malformed record ends this frame's drawing there.
    }
}
