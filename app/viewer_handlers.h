// The viewer's window handlers: frame and scene, reshape, keys and mouse.
#pragma once

#include "value_tree.h"

struct Viewer;

// One frame: slice panel, meshes, sphere view, markers, control panel; swaps.
void displayFrame(Viewer& viewer);
// The 3-D part of the frame.
void drawScene(Viewer& viewer);
// Viewport and frustum for the window size; colour and depth writable.
void setPerspective(Viewer& viewer);
// Stores the window size and sets viewport, projection, widgets, volume store
// and camera for it.
void onReshape(Viewer& viewer, int w, int h);

void onKey(Viewer& viewer, varRef& event);
void onSpecialKey(Viewer& viewer, varRef& event);
// state 0 pressed, 1 released; mod bits shift 1, ctrl 2, alt 4.
void onMouseButton(Viewer& viewer, int button, int state, int mod, int x, int y);
void onMouseMotion(Viewer& viewer, int x, int y);

// Camera speeds, dolly, rotation and pan to their start values; zoom 1.
void viewReset(Viewer& viewer);

// Euclidean distance of two points.
double pointDistance(const float a[3], const float b[3]);
