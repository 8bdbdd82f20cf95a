// Checked views of the three-value rows of a mesh record's arrays.
#pragma once

#include "value_tree.h"

template <class T> struct TripleRows {
    const T* data = nullptr;
    int count = 0;  // rows of three values
};

// The rows of mesh[key]: its height, read three values per row from the start.
// Throws the value tree's type error when the element type differs or the
// array holds fewer than 3 x height values.
TripleRows<float> floatRows(const varRef& mesh, const char* key);
TripleRows<int> intRows(const varRef& mesh, const char* key);
TripleRows<float> floatRows(const cArray& a);
TripleRows<int> intRows(const cArray& a);
