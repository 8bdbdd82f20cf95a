// The colour a record is drawn in.
#pragma once

#include "value_tree.h"

struct MeshColour {
    unsigned char r = 0, g = 0, b = 0;
};

// The low 8 bits of the record's "color" (stored: its value, or null when the
// record has none); a record without one gets it from rand(): blue-ish for
// meshes larger than 150 x 130.
MeshColour meshColour(const varRef& record, const varRef* stored);
