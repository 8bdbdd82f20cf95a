// The viewer following the window size.
#include <GL/gl.h>

#include "viewer.h"
#include "viewer_handlers.h"
#include "window_size.h"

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
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = static_cast<double>(w) / h;
    glFrustum(-100 * a, 100 * a, -100, 100, 500, 500000);
    viewer.examine.reshape(w, h);
}
