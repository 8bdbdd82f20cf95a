// The control panel's widget pass: the panel area, help mode and the blocks.
#include "control_panel.h"

#include "border_area.h"
#include "help_text.h"
#include "options.h"
#include "viewer.h"
#include "viewer_commands.h"

void drawControlPanel(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    ui.begin();
    ui.beginFrame(nv::GroupLayoutAbsolute, borderArea(viewer.width, viewer.height, optBorder).frame);
    if (viewer.showHelp) {
        // The panel-area frame stays open, so its border is not drawn.
        ui.beginGroup(nv::GroupDefault);
        ui.beginFrame(nv::GroupDefault);
        ui.label(nv::nullRect, helpText);
        ui.endFrame();
        ui.endGroup();
        ui.end();
        return;
    }
    drawMenuBar(viewer);
    drawVolumeColumn(viewer);
    drawInformationLines(viewer);
    ui.endFrame();
    ui.end();
}
