// The meshes a writer visits: the "meshes" list, or the root alone without one.
#pragma once

#include <vector>

#include "value_tree.h"

inline std::vector<varRef> meshesToWrite(varRef& tree)
{
    if (tree.exists("meshes")) return tree["meshes"].rNsa().items();
    return {tree};
}
