// One frame: the slice panel behind or in front of the lit scene, then the
// control panel.
#include <GL/freeglut.h>

#include "gpu_util_program.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"

namespace {

// Depth test and culling are off and polygons filled, so the slice view draws the same whatever
// state the scene left; without a volume nothing is drawn.
void drawSlicePanel(Viewer& viewer)
{
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    if (viewer.imageSt) viewer.imageSt->drawSliceView(viewer.markers);
}

void setLighting()
{
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    // The depth buffer is cleared again here, so the scene starts with empty depth on every frame.
    glClear(GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CCW);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
    glDisable(GL_ALPHA_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);

    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat modelAmbient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
}

void setBlendingAndCulling(const Viewer& viewer, gpuProgram* program)
{
    // Half-transparent mode adds every surface's colour (ONE, ONE) with depth testing off. The
    // shader's ampl drops to 0.1, so stacked layers stay dim. Culling is not touched in this
    // branch.
    if (viewer.halfTransparent) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE);
        if (program) program->SetUniform("ampl", 0.1f);
        return;
    }
    glDisable(GL_BLEND);
    if (program) program->SetUniform("ampl", 1.0f);
    // cullMode 1 culls front faces, 2 back faces and 0 none; any other value leaves culling as it
    // was.
    switch (viewer.cullMode) {
    case 1:
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        break;
    case 2:
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        break;
    case 0:
        glDisable(GL_CULL_FACE);
        break;
    default:
        break;
    }
}

}  // namespace

void displayFrame(Viewer& viewer)
{
    // A zero-sized window draws and swaps nothing.
    if (viewer.width == 0 || viewer.height == 0) return;
    glViewport(0, 0, viewer.width, viewer.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // imageInFront chooses whether the slice panel is drawn before the scene (behind it) or after
    // it (over it).
    if (!viewer.imageInFront) drawSlicePanel(viewer);
    setPerspective(viewer);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, viewer.fillPolygons ? GL_FILL : GL_LINE);

    // Without a mesh store no program is bound, and the ampl uniform is skipped.
    gpuProgram* program = viewer.meshSt ? viewer.meshSt->lightProgram : nullptr;
    if (program) program->Bind();
    setLighting();
    setBlendingAndCulling(viewer, program);
    drawScene(viewer);
    if (program) program->Unbind();
    glDisable(GL_BLEND);

    if (viewer.imageInFront) drawSlicePanel(viewer);
    setPerspective(viewer);
    // Colour material, lighting and culling are turned off, so the control panel is drawn unlit
    // after the scene.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    drawControlPanel(viewer);
    glutSwapBuffers();
}
