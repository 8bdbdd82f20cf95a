// The viewer following the window size, and its viewport and frustum.
#include <GL/gl.h>

#include "viewer.h"
#include "viewer_handlers.h"
#include "window_size.h"

namespace {

// Viewport of the window and the scene's frustum; no frustum for an empty window.
void setFrustum(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (w == 0 || h == 0) return;
    const double a = static_cast<double>(w) / h;
    glFrustum(-100 * a, 100 * a, -100, 100, 500, 500000);
}

}  // namespace

void setPerspective(Viewer& viewer)
{
    setFrustum(viewer.width, viewer.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

void onReshape(Viewer& viewer, int w, int h)
{
    viewer.width = w;
    viewer.height = h;
    windowSize = {w, h};
    if (w == 0 || h == 0) return;
    viewer.ui.reshape(w, h);
    if (viewer.imageSt) {
        viewer.imageSt->viewWidth = w;
        viewer.imageSt->viewHeight = h;
    }
    setFrustum(w, h);
    viewer.examine.reshape(w, h);
}
