// One lookup of a mesh-record key, for loops that run every frame.
#pragma once

#include "value_tree.h"

#include <string>

// The value under key, or null.
inline const varRef* findEntry(const cNameSpace& record, const std::string& key)
{
    const auto it = record.entries().find(key);
    return it == record.entries().end() ? nullptr : &it->second.value;
}

// The value under key; the value tree's "[%s] not found" when missing.
inline const varRef& entry(const cNameSpace& record, const std::string& key)
{
    const varRef* value = findEntry(record, key);
    if (!value) throwError("[%s] not found", key.c_str());
    return *value;
}
