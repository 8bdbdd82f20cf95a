// "Open Dicom Dir": the dialog over the whole window; from the next event on
// it receives every event.
#include "control_panel.h"
#include "dir_dialog.h"
#include "viewer.h"
#include "window_calls.h"

void openDirDialog(Viewer& viewer)
{
    if (!dirDialog) {
        DirDialog* dialog = new DirDialog(true);
        dialog->reshape(viewer.width, viewer.height);
        dirDialog = dialog;
        requestRedisplay();
    }
    viewer.openMenu = MenuNone;
    requestRedisplay();
}
