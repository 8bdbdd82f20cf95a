// Small helpers for the series records.
#pragma once

#include "value_tree.h"

// Sets key to v, replacing a value of any type that was there.
template <class T> void setKey(const varRef& ns, const char* key, const T& v)
{
    ns.remove(key, false);
    ns.add(key, v);
}

// True when key holds a tInt other than 0; false when missing or of another type.
inline bool intFlag(const varRef& ns, const char* key)
{
    varRef v;
    return ns.find(key, v) && v.type() == tInt && v.rInt() != 0;
}
