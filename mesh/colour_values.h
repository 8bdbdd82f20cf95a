// The three ints of a record's "color".
#pragma once

#include "value_tree.h"

// Throws the value tree's type error when "color" holds fewer than three ints.
inline int* colourValues(const varRef& record)
{
    const cArray& a = record["color"].rCa();
    if (a.elemType != tInt || cArray::shapeBytes(a.elemType, a.width, a.height, a.depth) < 3 * int64_t(sizeof(int)))
        throw kTypeError;
    return a.ptr<int>();
}
