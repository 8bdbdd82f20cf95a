// Checks a 3DS file's mesh chunks before lib3ds sees them and keeps only those.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Copies the chunks that the import takes over (objects with their point
// array, face array and matrix) into clean, one object per triangle object.
// The copy names object i by a name that sorts before those of the objects
// before it (lib3ds keeps its meshes sorted by name and walks its list from
// the start to insert one, so each insert stops at the first mesh);
// names[i] receives its name in the file.
// False when the chunk structure is broken: a chunk shorter than its header
// or longer than its parent, a cut-off array, a face index beyond its
// object's points, a name longer than lib3ds takes, or a point, face or
// matrix array given twice in one object.
bool clean3ds(const std::string& bytes, std::string& clean, std::vector<std::string>& names);

// The object number that the clean copy's name stands for; false when the
// name is none of them.
bool meshIndexOfName(const std::string& name, size_t& index);
