/*
 * Owns the mesh value tree and a lighting shader program. The constructor builds both, and clear()
 * deletes the GL buffers that the mesh records name before it empties the tree and resets the
 * selection and view flag.
 */
#include "mesh_storage.h"

#include <unordered_set>

#include "gpu_util_gl.h"
#include "gpu_util_program.h"
#include "mesh_light_program.h"
#include "trace.h"

MeshStorage::MeshStorage()
{
    root.create(tNameSpace);
    lightProgram = new gpuProgram;
    // A failed compile frees the program and drops the tree before rethrowing, because the
    // destructor does not run for a throwing constructor.
    try {
        lightProgram->SetSource(meshLightVertexSource, meshLightFragmentSource);
        lightProgram->Compile(lightProgram->vertexSource, lightProgram->fragmentSource);
    } catch (...) {
        delete lightProgram;
        lightProgram = nullptr;
        root = varRef();
        throw;
    }
}

MeshStorage::~MeshStorage() { delete lightProgram; }

void MeshStorage::clear()
{
    try {
        deleteMeshBuffers(root);
    } catch (...) {
        TRACE("catch??");
    }
    sharedBuffers.clear();
    root.rNs().clear();
    junkView = false;
    selected = -1;
}

void deleteMeshBuffers(varRef& root)
{
    if (!root.exists("meshes")) return;
    const cNameSpaceArray& meshes = root["meshes"].rNsa();
    // Several records may name the same buffer, so the set makes each name get deleted only once.
    std::unordered_set<GLuint> deleted;
    for (int i = 0; i < meshes.size(); ++i) {
        const varRef& record = meshes[i];
        for (const char* key : {"vbo", "vboi"}) {
            varRef buffer;
            if (!record.find(key, buffer)) continue;
            const GLuint name = static_cast<GLuint>(buffer.rInt());
            if (deleted.insert(name).second) glDeleteBuffersARB(1, &name);
        }
    }
}
