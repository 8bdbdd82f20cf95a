// Checks a 3DS file's mesh chunks before lib3ds sees them and keeps only those.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Copies the chunks that the import takes over (objects with their point
// array, face array and matrix) into clean, one object per triangle object.
// The copy names object i by its index; names[i] receives its name in the
// file.
// False when the chunk structure is broken: a chunk shorter than its header
// or longer than its parent, a cut-off array, a face index beyond its
// object's points, a name longer than lib3ds takes, or a point, face or
// matrix array given twice in one object.
bool clean3ds(const std::string& bytes, std::string& clean, std::vector<std::string>& names);
