// The control panel's widget pass.
#include "viewer.h"
#include "viewer_commands.h"

void drawControlPanel(Viewer& viewer)
{
    viewer.ui.begin();
    viewer.ui.end();
}
