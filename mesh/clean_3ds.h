// Checks a 3DS file's mesh chunks before lib3ds sees them and keeps only those.
#pragma once

#include <string>

// Copies the chunks that the import takes over (objects with their name,
// point array, face array and matrix) into clean. False when the chunk
// structure is broken: a chunk shorter than its header or longer than its
// parent, a cut-off array, a face index beyond its object's points, a name
// longer than lib3ds takes, or a point, face or matrix
// array given twice in one object.
bool clean3ds(const std::string& bytes, std::string& clean);
