// Text writers for mesh trees: DirectX text and Wavefront OBJ. Each writes its
// file whole or not at all (whole_file_writer.h): false when it could not, with
// the reason on standard error and an earlier file kept. A value missing from
// the tree throws, and an earlier file is kept as well.
#pragma once

#include <string>

#include "value_tree.h"

// Writes every mesh of the tree ("meshes", or the root itself when it has
// none) as a DirectX text file.
bool writeX(varRef& tree, const std::string& fileName);
// threads: 0 takes the machine's cores (at most 8) to format large meshes; the bytes are the same.
bool writeX(varRef& tree, const std::string& fileName, int threads);
// The same meshes as an OBJ file, vertex numbers counted over the whole file.
bool writeObj(varRef& tree, const std::string& fileName);
