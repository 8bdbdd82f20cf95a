// The 3-D scene: zero clip plane, light, camera, zoom, meshes, the sphere view
// and the marker cubes.
#include <GL/freeglut.h>

#include "mesh_draw.h"
#include "viewer.h"
#include "viewer_handlers.h"

namespace {

// Clip plane 0 keeps the far half of the scene and records the window depth
// of the plane's centre.
void setZeroPlane(Viewer& viewer, float dollyZ)
{
    // The depth stays 0 when clipping is off or gluProject fails.
    viewer.zeroPlaneDepth = 0;
    if (!viewer.clipZeroPlane) {
        glDisable(GL_CLIP_PLANE0);
        return;
    }
    // glClipPlane takes the plane through the current modelview, so it is set at dolly depth and
    // the translation is undone afterwards.
    glTranslatef(0, 0, dollyZ);
    // A point is kept where -100000·z + 1 ≥ 0, that is z ≤ 0.00001 in this frame. For example, z =
    // -5 gives 500001 and is kept, while z = 1 gives -99999 and is cut.
    const GLdouble plane[4] = {0, 0, -100000, 1};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    GLdouble projection[16], modelview[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    // gluProject maps the plane's origin to window coordinates, and wz is its depth.
    if (gluProject(0, 0, 0, modelview, projection, viewport, &wx, &wy, &wz) == GL_TRUE)
        viewer.zeroPlaneDepth = wz;
    glTranslatef(0, 0, -dollyZ);
}

void drawSphereView(Viewer& viewer)
{
    ImageStorage* image = viewer.imageSt.get();
    if (!image || !image->isTextureValid()) return;
    // m is read while an identity is loaded, so with sphereMode 0 the volume is drawn with an
    // identity matrix and type 0.
    float m[16];
    glPushMatrix();
    glLoadIdentity();
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    // The volume sits at the first marker, offset by -center like the marker cubes, so at least
    // one marker must exist.
    const nv::vec3& p = viewer.markers[0];
    glTranslatef(p.x - viewer.center[0], p.y - viewer.center[1], p.z - viewer.center[2]);
    unsigned type = 0;
    if (viewer.sphereMode != 0) {
        nv::ExamineManipulator& camera = viewer.examine.examineManipulator;
        // The inverse rotation is applied twice. Once it goes into the current modelview; once it
        // goes onto a bare identity, so m holds only that rotation.
        camera.applyInverseRotation();
        glPushMatrix();
        glLoadIdentity();
        camera.applyInverseRotation();
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        type = static_cast<unsigned>(viewer.sphereMode);
    }
    image->drawVolume(m, type);
}

void drawMarkers(const Viewer& viewer)
{
    for (size_t i = 0; i < viewer.markers.size(); ++i) {
        const nv::vec3& p = viewer.markers[i];
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glTranslatef(-viewer.center[0], -viewer.center[1], -viewer.center[2]);
        // Marker 0 is white. The marker at currentMarker + 1, which markers[0] copies, is red. All
        // others are cyan.
        if (i == 0)
            glColor3ub(255, 255, 255);
        else if (i == static_cast<size_t>(viewer.currentMarker) + 1)
            glColor3ub(255, 0, 0);
        else
            glColor3ub(0, 255, 255);
        glutWireCube(1.0);
        glutWireCube(10.0);
        glPopMatrix();
    }
}

}  // namespace

void drawScene(Viewer& viewer)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const float dollyZ = viewer.examine.examineManipulator.dolly.z;
    // The zero plane is set before the examine transform, so it follows the camera, not the scene.
    setZeroPlane(viewer, dollyZ);

    glTranslatef(0, 0, dollyZ);
    // The light is placed at dolly depth before the examine transform, so it stays fixed relative
    // to the camera.
    glLightfv(GL_LIGHT0, GL_POSITION, viewer.lightPos);
    glTranslatef(0, 0, -dollyZ);

    viewer.examine.applyTransform();
    glScalef(viewer.zoom, viewer.zoom, viewer.zoom);

    glPushMatrix();
    // Meshes are shifted by -center, so the centre point lies at the origin the examine rotation
    // turns about.
    glTranslatef(-viewer.center[0], -viewer.center[1], -viewer.center[2]);
    if (viewer.meshSt) drawMeshes(*viewer.meshSt, viewer.meshColor);
    glPopMatrix();

    // The sphere view and markers draw filled, unculled and unclipped, whatever the mesh pass set.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_CLIP_PLANE0);

    glPushMatrix();
    drawSphereView(viewer);
    glPopMatrix();

    if (viewer.showMarkers) drawMarkers(viewer);
    glPopMatrix();
}
