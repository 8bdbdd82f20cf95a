// The vertex array each record of a mesh list uses: its own "vert", else the
// one of the nearest earlier record that has one, else the root's.
#pragma once

#include "mesh_rows.h"

class SharedVertices {
public:
    explicit SharedVertices(const varRef& root)
    {
        if (root.exists("vert")) take(root);
    }
    // Moves on to the record; true when it brings its own array.
    bool visit(const varRef& record)
    {
        if (!record.exists("vert")) return false;
        take(record);
        return true;
    }
    // The same with the record's "vert" already looked up (null when it has none).
    bool visit(const varRef* vert)
    {
        if (!vert) return false;
        rows_ = floatRows(vert->rCa());
        return true;
    }
    const TripleRows<float>& rows() const { return rows_; }
    // True when index names a row of the current array.
    bool holds(int index) const { return static_cast<unsigned>(index) < static_cast<unsigned>(rows_.count); }

private:
    void take(const varRef& owner) { rows_ = floatRows(owner, "vert"); }
    TripleRows<float> rows_;
};
