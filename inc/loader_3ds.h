// 3DS import through lib3ds into a mesh tree.
#pragma once

#include <string>

#include "value_tree.h"

class Loader3ds {
public:
    explicit Loader3ds(const std::string& fileName);
    ~Loader3ds();

    // Adds "name" = "ROOT" and one mesh record per 3DS mesh to tree (a fresh
    // namespace); returns 1. Throws "***ERROR***\nFile don't exist: \n" or
    // "***ERROR***\nLoading file failed: \n".
    int load(varRef& tree);

    std::string fileName;
};

extern const char* const kFileDontExist;
extern const char* const kLoadingFileFailed;

// Moves float triples so that their bounding box is centred on the origin.
void centerVertices(float* xyz, int n);
// Scales float triples so that the largest extent of their box becomes size.
void scaleVertices(float* xyz, int n, float size);
// Three blanks per level to standard output.
void printIndent(int depth);
