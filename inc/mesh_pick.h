// Picking a mesh under the mouse and moving meshes between the normal and
// the junk set, with the matrices the last draw saved.
#pragma once

class MeshStorage;

// +1 when the ray meets the triangle's back side, -1 its front side, 0 no hit.
// hit receives the point on the triangle's plane.
int intersectRayTriangle(const float P[3], const float Q[3], const float R[3], const float origin[3],
                         const float direction[3], float hit[3]);
// 1 when n . ((p1 - p0) x (p2 - p0)) >= 0, else 0.
int sameSide(const float p0[3], const float p1[3], const float p2[3], const float n[3]);

// Index of the nearest shown mesh under window point (x, y from the top), or -1.
// facing 0 any side, 1 only back sides, 2 only front sides; depth is the
// window depth at which the ray starts. Writes store.hitPoint on a hit.
int pickMesh(MeshStorage& store, double x, double y, int facing, float depth);

// Flips "disablePaint" of every shown mesh whose centre is off screen.
void junkOutOfScreen(MeshStorage& store);
// Flips "disablePaint" of every shown mesh outside the selected mesh's box.
void junkOutOfSelected(MeshStorage& store);
