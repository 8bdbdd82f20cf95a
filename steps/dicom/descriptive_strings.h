// The descriptive strings of a series' first slice: the attributes the record
// takes as text when a slice is sent first.
#pragma once

#include <string>
#include <utility>
#include <vector>

class DcmDataset;

// Record key and value, in the order the record takes them.
using DescriptiveStrings = std::vector<std::pair<const char*, std::string>>;

// Those the header holds (all values of each joined by backslashes).
DescriptiveStrings descriptiveStrings(DcmDataset& header);
