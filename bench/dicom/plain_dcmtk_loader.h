// The baseline of the DICOM read: a plain DCMTK loader. Every file of a
// directory is loaded and decoded through DicomImage on worker threads, its
// 16-bit output copied into a slice of its own; the slices are then put in
// instance-number order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlainVolume {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint16_t>> slices;  // in instance-number order
};

PlainVolume plainDcmtkLoad(const std::string& directory, int threads);
