#include "mesh_draw.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "draw_pacing.h"
#include "gpu_util_gl.h"
#include "gpu_util_program.h"
#include "mesh_buffers.h"
#include "mesh_colour.h"
#include "mesh_sets.h"
#include "mesh_storage.h"
#include "record_entry.h"

namespace {

const MeshColour kSelectedColour{200, 16, 90};

// Record keys, made once for the lookups of every frame.
const std::string kColor = "color", kVerti = "verti", kVert = "vert", kVbo = "vbo", kVboi = "vboi",
                  kDisablePaint = "disablePaint";

// The lighting program's "Selected", set per record as gpuProgram::SetUniform
// would (a missing uniform is reported at every setting), but looked up once
// per frame and sent only when the value changes.
class SelectedUniform {
public:
    explicit SelectedUniform(const gpuProgram* program)
        : program_(program), location_(program ? glGetUniformLocationARB(program->program, "Selected") : -1)
    {
    }
    void set(int value)
    {
        if (!program_) return;
        if (location_ == -1) printf("No such uniform named \"%s\"\n", "Selected");
        if (sent_ && value == value_) return;
        glUniform1iARB(location_, value);
        sent_ = true;
        value_ = value;
    }

private:
    const gpuProgram* program_;
    GLint location_;
    bool sent_ = false;
    int value_ = 0;
};

void drawTriangles(const IndexSource& indices, const VertexSource& vertices, int triangleCount, DrawPacing& pacing)
{
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indices.buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertices.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, reinterpret_cast<const void*>(uintptr_t(vertices.positions)));
    glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(uintptr_t(vertices.normals)));
    pacing.drawTriangles(triangleCount, indices.offset);
}

void drawRecords(MeshStorage& store, bool meshColor)
{
    cNameSpaceArray& meshes = store.root["meshes"].rNsa();
    SharedVertices vertices(store.root);
    VertexSource current;  // none: the root's array has no buffer
    SelectedUniform selectedUniform(store.lightProgram);
    FrameBuffers buffers(store.sharedBuffers);
    DrawPacing pacing;
    for (int i = 0; i < meshes.size(); ++i) {
        const varRef& record = meshes[i];
        const cNameSpace& keys = record.rNs();
        MeshColour colour = meshColour(record, findEntry(keys, kColor));
        selectedUniform.set(0);
        if (i == store.selected) {
            if (meshColor)
                selectedUniform.set(1);
            else
                colour = kSelectedColour;
        }
        glColor3ub(colour.r, colour.g, colour.b);

        const TripleRows<int> triangles = intRows(entry(keys, kVerti).rCa());
        const bool ownVertices = vertices.visit(findEntry(keys, kVert));
        const varRef* indexBuffer = findEntry(keys, kVboi);
        if (!indexBuffer && buffers.create(meshes, i, triangles, vertices)) indexBuffer = findEntry(keys, kVboi);
        // A record with its own vertices draws from its own buffer; parts without
        // draw from the buffer of the record whose array they index.
        IndexSource indices;
        if (indexBuffer) {
            const FrameBuffers::Sources sources =
                buffers.sources(record, findEntry(keys, kVbo), *indexBuffer, vertices.rows().count);
            indices = sources.indices;
            if (ownVertices) current = sources.vertices;
        } else if (ownVertices) {
            const varRef* own = findEntry(keys, kVbo);
            current = VertexSource{own ? GLuint(own->rInt()) : 0, 0, 12 * size_t(vertices.rows().count)};
        }

        const bool drawn =
            inShownSet(entry(keys, kDisablePaint).rInt(), store.junkView) && triangles.count > store.minMeshSize;
        if (drawn && indexBuffer && current.buffer != 0) drawTriangles(indices, current, triangles.count, pacing);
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
