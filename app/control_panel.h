// The blocks of the control panel's widget pass, each drawn into the
// viewer's widget context and applied to the viewer in the same pass.
#pragma once

struct Viewer;

// Menu bar: "File" (with the view column below it), "Selected",
// "Preset Orientation", "Preset WL" (with a volume), "Make Mesh", "Help (F1)".
void drawMenuBar(Viewer& viewer);
// Scene switches, markers, coordinates, zoom, minimum mesh size, culling,
// opacity, full screen, junk view and the debugging mesh colour.
void drawViewColumn(Viewer& viewer);
// Window and level, denoising, sphere view and the series of the volume.
void drawVolumeColumn(Viewer& viewer);
// The current slice and the selected mesh, growing upward.
void drawInformationLines(Viewer& viewer);

// Marker rows of the view column (while the markers are shown).
void drawMarkerRows(Viewer& viewer);

// Opens the open-directory dialog over the whole window.
void openDirDialog(Viewer& viewer);
// The current point (marker 0) moved: the centre follows it when synced,
// the volume cursor follows it, and the window is redrawn.
void currentPointMoved(Viewer& viewer);
