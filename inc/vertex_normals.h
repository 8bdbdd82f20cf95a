// Vertex normals from triangles. Positions and normals are x, y, z rows; triangles
// are int triples indexing them.
#pragma once

// Zeroes the n rows, then adds each triangle's unnormalised face normal
// (b - a) x (c - a) to its three corners: the area-weighted sum around each vertex.
void accumulateFaceNormals(const float* positions, int n, const int* triangles, int m, float* normals);
// Replaces every row by the sum, over its triangles, of the three corner rows.
void sumTriangleNeighbours(int n, const int* triangles, int m, float* normals);
// Divides by sqrt(max(|v|^2, 1e-6)).
void normalizeVector(float v[3]);
// Adds to each corner the two other corners' rows of each triangle, then normalises.
void sumNeighbourCornersNormalized(int n, const int* triangles, int m, float* normals);
// Adds each triangle's unit face normal to its corners, then normalises.
void accumulateUnitFaceNormals(const float* positions, int n, const int* triangles, int m, float* normals);
