// The window tests of mesh drawing: a store drawn into a 96 x 64 window in
// which pixels map to world units and meshes show their plain colour, with the
// buffer names the driver hands out and takes back counted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gpu_test_window.h"
#include "gpu_util_program.h"
#include "mesh_draw.h"
#include "mesh_prepare.h"
#include "mesh_storage.h"
#include "meshtools_fixtures.h"

// Buffer names handed out and deleted by the driver since the process
// started: the entry-point lookup of this process is routed through counters
// before the first call.
extern int generatedBuffers;
extern int deletedBuffers;
bool isBuffer(int name);

constexpr int kWidth = 96, kHeight = 64;
const Rgb kBlack{0, 0, 0};
const Rgb kSelectionColour{200, 16, 90};

// cells x cells squares of two triangles each, flat at z = 0, corner (x0, y0).
void addGrid(std::vector<float>& positions, std::vector<int>& triangles, float x0, float y0, int cells, float step);

// Sample points of the two meshes of the prepared tree.
constexpr int kBigX = 20, kBigY = 20;      // 3 x 3 cells, 18 triangles: record 0
constexpr int kSmallX = 66, kSmallY = 18;  // 2 x 2 cells, 8 triangles: record 1

// The low 8 bits of the record's "color".
Rgb rgbOf(const varRef& record);

class MeshDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        testGpuContext();
        testing::internal::CaptureStdout();
        store = std::make_unique<MeshStorage>();
        testing::internal::GetCapturedStdout();
        testWindowSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        store->lightProgram->Unbind();
        store->clear();
    }

    // One mesh of two separate grids, prepared and split into two records.
    void prepareTwoMeshes()
    {
        std::vector<float> p;
        std::vector<int> t;
        addGrid(p, t, 56, 8, 2, 10);
        addGrid(p, t, 8, 8, 3, 10);
        store->root.add("meshes", cNameSpaceArray());
        meshes().push_back(makeMeshRecord(p, t));
        testing::internal::CaptureStdout();
        prepareMeshes(*store, false, false, true);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(meshes().size(), 2);
    }

    cNameSpaceArray& meshes() { return store->root["meshes"].rNsa(); }

    // Pixels map to world units; the lighting program gives back the plain colour
    // (no light, half of the colour from the ambient term, gain 2).
    void drawFrame(bool meshColor = false)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float dark[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, dark);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, dark);
        glLightfv(GL_LIGHT0, GL_SPECULAR, dark);
        store->lightProgram->Bind();
        store->lightProgram->SetUniform("ampl", 2.0f);
        drawMeshes(*store, meshColor);
        store->lightProgram->Unbind();
    }

    std::unique_ptr<MeshStorage> store;
};
