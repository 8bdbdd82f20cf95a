// What the viewer does with function keys, cursor keys and paging keys (the
// mouse wheel arrives here as up and down).
#include <GL/freeglut.h>

#include "glut_key_codes.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

void stepSlice(Viewer& viewer, int delta)
{
    ImageStorage* image = viewer.imageSt.get();
    if (!image) return;
    image->stepSlice(delta);
    setCurrentPoint(viewer, image->getCursor());
}

}  // namespace

void onSpecialKey(Viewer& viewer, varRef& event)
{
    const int key = event["key"].rInt();
    const bool helpWasShown = viewer.showHelp;
    viewer.showHelp = false;
    viewer.ui.keyboard(specialKeyMap(key), event["x"].rInt(), event["y"].rInt());
    drawControlPanel(viewer);
    switch (key) {
    case GLUT_KEY_F1:
        viewer.showHelp = !viewer.showHelp;
        break;
    case GLUT_KEY_F2:
        if (viewer.meshSt) viewer.meshSt->junkView = !viewer.meshSt->junkView;
        break;
    case GLUT_KEY_UP:
    case GLUT_KEY_PAGE_UP:
        stepSlice(viewer, +1);
        break;
    case GLUT_KEY_DOWN:
    case GLUT_KEY_PAGE_DOWN:
        stepSlice(viewer, -1);
        break;
    default:
        if (helpWasShown) requestRedisplay();  // the hidden help leaves the screen
        return;
    }
    requestRedisplay();
}
