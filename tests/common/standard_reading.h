// A DICOM file read the standard way, without DCMTK: the meta header, then
// the data set element by element up to the pixel data, each value skipped by
// its length; a value of undefined length item by item (an item of defined
// length skipped by its length, one of undefined length walked to its
// delimiter; the items of an explicit VR UN in implicit VR little endian).
// Only little endian, implicit or explicit VR; values are read from the file
// where they are, so holes of gigabytes cost nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dicomfx {

struct StandardReading {
    std::string fault;                       // why it stopped short of the pixel data ("" when it did not)
    std::vector<uint32_t> tags;              // the data set's top-level tags (group << 16 | element), in order
    std::map<uint32_t, std::string> values;  // those of 64 bytes at most, by tag
    std::map<uint32_t, uint32_t> lengths;    // the length of each (0xFFFFFFFF: undefined)
    std::map<uint32_t, uint64_t> offsets;    // where in the file the value of each begins
    std::map<uint32_t, uint64_t> headers;    // where in the file the header of each begins
    std::string pixels;                      // the pixel data's value (when of defined length)
};

StandardReading readStandard(const std::string& path);

}  // namespace dicomfx
