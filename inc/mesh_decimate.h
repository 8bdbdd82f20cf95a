// Mesh decimation: an adjacency form of one mesh record whose selected vertices
// collapse onto their nearest neighbour, written back as a mesh record.
#pragma once

#include <vector>

#include "value_tree.h"

// Every length here is sqrt(max(squared length, 1e-6)), never 0.
// Scales v to unit length.
void normalizeClamped(float v[3]);
// out := normalizeClamped((a - b) x (b - c)).
void triangleNormal(const float a[3], const float b[3], const float c[3], float out[3]);
// Cosine of the corner angle at a: the dot product of the unit vectors b -> a and c -> a.
float cornerCosine(const float a[3], const float b[3], const float c[3]);

struct sVertex {
    float position[3];
    bool marked;
};

struct sTri {
    float normal[3];  // unit face normal
    int corner[3];    // vertex indices, in the record's order
    bool deleted;
};

class sMesh {
public:
    // Builds from the record's "vert" and "verti" and empties the record.
    explicit sMesh(varRef& mesh);
    ~sMesh();
    sMesh(const sMesh&) = delete;
    sMesh& operator=(const sMesh&) = delete;

    // Collapse passes; each returns the number of collapsed vertices.
    int reduceByWeight(float threshold);
    int reduceByAngle(float threshold);

    // Replaces the record by a new one holding the current "vert" and "verti".
    void store(varRef& mesh) const;

private:
    // Removes the vertices whose entry is negative and numbers the others 0, 1, ...
    // in list order (written back into newIndex); triangle corners follow.
    void keepVertices(std::vector<int>& newIndex);
    void linkTriangles();
    void markByWeight(float threshold);
    void markByAngle(float threshold);
    int collapseMarked();
    // Drops deleted triangles and collapsed vertices; relinks what is left.
    void compact(int deleted);
    void traceOutOfRangeCorners() const;

    // Vertex and triangle lists; a vertex's index is its position in the list.
    std::vector<sVertex> vertices;
    std::vector<sTri> triangles;
    // The triangles of vertex v, in triangle-list order: triOfVertex[triStart[v] .. triStart[v + 1]).
    std::vector<int> triStart;
    std::vector<int> triOfVertex;
};
