// The three ints of a record's "color".
#pragma once

#include "value_tree.h"

// The ints of a "color" value; the value tree's type error when it holds fewer than three.
inline int* colourValues(const varRef& colour)
{
    const cArray& a = colour.rCa();
    if (a.elemType != tInt || cArray::shapeBytes(a.elemType, a.width, a.height, a.depth) < 3 * int64_t(sizeof(int)))
        throw kTypeError;
    return a.ptr<int>();
}
