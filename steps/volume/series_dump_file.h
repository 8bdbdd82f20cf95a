// The series file: the head, the slices in order and the end record as
// value-tree blocks, written whole or not at all.
#pragma once

#include <vector>

#include "value_tree.h"

// Throws "Write Error" when the file could not be written whole; the reason is
// then on standard error and an earlier file at the path is kept.
void writeSeriesDumpFile(const char* path, const varRef& head, const std::vector<varRef>& slices, const varRef& end);
