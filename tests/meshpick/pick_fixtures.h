// Mesh stores and view matrices for the picking and junk tests.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gpu_test_window.h"
#include "mesh_storage.h"

// A store with an empty "meshes" list; needs the test window.
inline std::unique_ptr<MeshStorage> makeStore()
{
    testGpuContext();
    testing::internal::CaptureStdout();
    auto store = std::make_unique<MeshStorage>();
    testing::internal::GetCapturedStdout();
    store->root.add("meshes", cNameSpaceArray());
    return store;
}

// Saves an orthographic view into the store as a draw would: window pixel
// (x, y from the bottom) looks at world (x, y) along -z, depth 0 at z = 0 and
// depth 1 at z = -100.
inline void saveTopView(MeshStorage& store, int size = 100)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, size, 0, size, 0, 100);
    glGetDoublev(GL_PROJECTION_MATRIX, store.projMatrix);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) store.modelMatrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    const int viewport[4] = {0, 0, size, size};
    std::copy(viewport, viewport + 4, store.viewport);
}

// A record with the box keys and "disablePaint" set by hand.
inline varRef boxRecord(const float centre[3], const float size[3], int paint = 0)
{
    varRef r;
    r.create(tNameSpace);
    const char* const keys[6] = {"centerX", "centerY", "centerZ", "sizeX", "sizeY", "sizeZ"};
    for (int k = 0; k < 3; ++k) {
        r.add(keys[k], centre[k]);
        r.add(keys[3 + k], size[k]);
    }
    r.add("maxSize", std::max(size[0], std::max(size[1], size[2])));
    r.add("disablePaint", paint);
    return r;
}

// A test with a store and the top view saved into it.
class TopViewStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = makeStore();
        saveTopView(*store);
    }
    cNameSpaceArray& meshes() { return store->root["meshes"].rNsa(); }
    std::unique_ptr<MeshStorage> store;
};
