// The export's copy of one record: only the vertices its triangles use, in
// ascending order of their indices, and the triangles renumbered to them.
#pragma once

#include <vector>

#include "mesh_rows.h"
#include "value_tree.h"

// Marks kept between the copies of one export; -1 between records.
class CompactScratch {
public:
    // The used vertices of faces, in ascending order; newIndex(v) is v's place among them.
    void number(const TripleRows<float>& vertices, const TripleRows<int>& faces);
    const std::vector<int>& used() const { return used_; }
    int newIndex(int v) const { return marks_[size_t(v)]; }
    void clear();

private:
    std::vector<int> marks_;
    std::vector<int> used_;
};

// A record with "vert" and "verti" only. Throws when a triangle index lies
// outside the vertices. Copies of many triangles are made on several threads
// (threads: 0 takes the machine's cores) with the same result.
varRef compactCopy(const TripleRows<float>& vertices, const TripleRows<int>& faces, CompactScratch& scratch,
                   int threads);
