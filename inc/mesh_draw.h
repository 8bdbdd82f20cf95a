// Drawing the shown set of the mesh store from GPU buffers.
#pragma once

class MeshStorage;

// Draws every shown record above the minimum size; gives records their colour
// and buffers on first visit and saves the matrices and viewport for picking.
// meshColor: the selected mesh keeps its colour and is drawn stippled.
void drawMeshes(MeshStorage& store, bool meshColor);
