// Commands of the viewer that the key handlers, the control panel and
// start-up share.
#pragma once

struct Viewer;

// Marches the volume at the display level (or prepares a loaded mesh file)
// into meshes and frames the view on them.
void makeMesh(Viewer& viewer);
// Pushes marker 0 into the volume store's cursor when a volume is loaded.
void syncImageCursor(Viewer& viewer);
// Moves the current point (marker 0) to p; the centre follows when synced.
void setCurrentPoint(Viewer& viewer, const float p[3]);
// Appends the current point as a new marker, makes it the current marker and
// moves the volume cursor to it.
void addMarker(Viewer& viewer);
// Centre and current point on the loaded volume's centre; the cursor follows.
void centerOnVolume(Viewer& viewer);
// One widget pass of the control panel.
void drawControlPanel(Viewer& viewer);
// Enters full screen, keeping the window's size, or leaves it for that size,
// as Viewer::fullScreen says.
void applyFullScreen(Viewer& viewer);
