/*
 * Checked views of an array's rows of three values, failing with the value tree's type error on a
 * wrong element type or too few values.
 */
#include "mesh_rows.h"

namespace {

template <class T> TripleRows<T> rowsOf(const cArray& a)
{
    if (a.elemType != int(varTypeOf<T>::code) || a.height < 0) throw kTypeError;
    const int64_t values = int64_t(a.width) * a.height * a.depth;
    // The product is taken in 64 bits. For example, width 3, height 10, depth 1 gives 30 ≥ 30 and
    // passes, while width 2 gives 20 < 30 and throws.
    if (a.width < 0 || a.depth < 0 || values < 3 * int64_t(a.height)) throw kTypeError;
    TripleRows<T> r;
    r.data = a.ptr<T>();
    r.count = a.height;
    return r;
}

}  // namespace

TripleRows<float> floatRows(const cArray& a) { return rowsOf<float>(a); }
TripleRows<int> intRows(const cArray& a) { return rowsOf<int>(a); }
TripleRows<float> floatRows(const varRef& mesh, const char* key) { return rowsOf<float>(mesh[key].rCa()); }
TripleRows<int> intRows(const varRef& mesh, const char* key) { return rowsOf<int>(mesh[key].rCa()); }
