// "Open Dicom Dir": the dialog over the whole window; from the next event on
// it receives every event.
#include <GL/gl.h>

#include "control_panel.h"
#include "dir_dialog.h"
#include "viewer.h"
#include "window_calls.h"

void openDirDialog(Viewer& viewer)
{
    if (!dirDialog) {
        DirDialog* dialog = new DirDialog(true);
        dialog->width = viewer.width;
        dialog->height = viewer.height;
        glViewport(0, 0, dialog->width, dialog->height);
        glOrtho(-1, 1, -1, 1, -1, 1);
        dialog->ui.reshape(dialog->width, dialog->height);
        dirDialog = dialog;
        requestRedisplay();
    }
    viewer.openMenu = MenuNone;
    requestRedisplay();
}
