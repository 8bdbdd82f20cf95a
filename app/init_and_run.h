// Start-up: camera, window, stores, the "-in" input, callbacks, main loop.
#pragma once

struct Viewer;

// The camera's bindings and start values.
void setCameraStart(Viewer& viewer);
// Creates the mesh store and loads "-in" as a mesh file, a series file or a
// DICOM directory, first that works; without success the viewer has no volume.
void loadStartInput(Viewer& viewer);
// Everything above, then the callbacks, "-p" and the main loop.
void initAndRun(Viewer& viewer);
