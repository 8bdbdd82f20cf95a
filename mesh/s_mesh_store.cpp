/*
 * Writes an sMesh back into a record as fresh "vert" and "verti" arrays of three columns per row.
 */
#include "mesh_decimate.h"
#include "trace.h"

namespace {

cArray& addRows(varRef& record, const char* key, int elemType, size_t rows)
{
    record.add(key, cArray());
    cArray& a = record[key].rCa();
    a.create(elemType, 3, int(rows), 1);
    // A non-empty array with no data means allocation failed; an empty mesh gives empty arrays and
    // does not throw.
    if (rows > 0 && !a.data) throw "sMesh::store: out of memory";
    return a;
}

}  // namespace

void sMesh::store(varRef& mesh) const
{
    mesh.rNs().clear();
    varRef record;
    record.create(tNameSpace);
    float* xyz = addRows(record, "vert", tFloat, vertices.size()).ptr<float>();
    for (const sVertex& v : vertices)
        for (float f : v.position) *xyz++ = f;
    int* corners = addRows(record, "verti", tInt, triangles.size()).ptr<int>();
    for (const sTri& t : triangles)
        for (int c : t.corner) *corners++ = c;
    TRACE(vertices.size());
    TRACE(triangles.size());
    TRACE("OK?");
    // The record is assigned only once it is filled, after the old contents were cleared.
    mesh = record;
    TRACE("OK!");
}
