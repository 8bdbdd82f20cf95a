// The viewer's mesh store: the current mesh tree, its union box, the shown set,
// the selection and the GL state that drawing leaves for picking.
#pragma once

#include "shared_mesh_buffers.h"
#include "value_tree.h"

class gpuProgram;

class MeshStorage {
public:
    // Needs a current GL context: compiles the lighting program.
    MeshStorage();
    ~MeshStorage();
    MeshStorage(const MeshStorage&) = delete;
    MeshStorage& operator=(const MeshStorage&) = delete;

    // Frees every mesh's GL buffers and empties the tree in place; resets the
    // shown set and the selection.
    void clear();

    // Moves the selected mesh between the normal and the junk set.
    void toggleSelectedMeshPaint();
    // Writes the selected mesh's "color".
    void setSelectedMeshColor(int r, int g, int b);

    varRef root;
    float center[3] = {0.0f, 0.0f, 0.0f};
    float size[3] = {1.0f, 1.0f, 1.0f};
    int minMeshSize = 3;
    bool junkView = false;
    int selected = -1;
    float hitPoint[3] = {0.0f, 0.0f, 0.0f};
    gpuProgram* lightProgram = nullptr;  // owned
    double projMatrix[16] = {};
    double modelMatrix[16] = {};
    int viewport[4] = {};
    // Where the small records that share buffers lie in them.
    SharedMeshBuffers sharedBuffers;
};

// Deletes the vertex and index buffers named by "vbo"/"vboi" of every record,
// each buffer once (small records share theirs).
void deleteMeshBuffers(varRef& root);
