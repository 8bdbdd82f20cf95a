// The dialog's widget pass.
#include "dir_dialog.h"

void DirDialog::draw()
{
    ui.begin();
    ui.end();
}
