// Commands of the viewer that the key handlers, the control panel and
// start-up share.
#pragma once

struct Viewer;

// Marches the volume at the display level (or prepares a loaded mesh file)
// into meshes and frames the view on them.
void makeMesh(Viewer& viewer);
// Pushes marker 0 into the volume store's cursor when a volume is loaded.
void syncImageCursor(Viewer& viewer);
// One widget pass of the control panel.
void drawControlPanel(Viewer& viewer);
// Enters full screen, keeping the window's size, or leaves it for that size,
// as Viewer::fullScreen says.
void applyFullScreen(Viewer& viewer);
