// Text writers for mesh trees: DirectX text and Wavefront OBJ.
#pragma once

#include <string>

#include "value_tree.h"

// Writes every mesh of the tree ("meshes", or the root itself when it has
// none) as a DirectX text file; the file is truncated first.
void writeX(varRef& tree, const std::string& fileName);
// threads: 0 takes the machine's cores (at most 8) to format large meshes; the bytes are the same.
void writeX(varRef& tree, const std::string& fileName, int threads);
// The same meshes as an OBJ file, vertex numbers counted over the whole file.
void writeObj(varRef& tree, const std::string& fileName);
