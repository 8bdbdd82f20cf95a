// The input format of the DICOM fuzz target: a flags byte, then one to three
// files, each a 4-byte little-endian length and that many bytes (a length
// past the end takes what is left; bytes after the third file are ignored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxInputFiles = 3;
constexpr uint8_t kFlagReject = 1;  // the strict checks of "-r 1"
constexpr uint8_t kFlagLog = 2;     // "-v 1": the header pass runs on one thread

struct DicomInput {
    uint8_t flags = 0;
    std::vector<std::string> files;
};

inline DicomInput splitDicomInput(const uint8_t* data, size_t size)
{
    DicomInput input;
    if (size == 0) return input;
    input.flags = data[0];
    size_t at = 1;
    while (at < size && input.files.size() < kMaxInputFiles) {
        size_t length = 0;
        for (size_t k = 0; k < 4 && at + k < size; ++k) length |= size_t(data[at + k]) << (8 * k);
        at += 4;
        if (at >= size) break;
        length = std::min(length, size - at);
        input.files.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return input;
}

inline std::string joinDicomInput(uint8_t flags, const std::vector<std::string>& files)
{
    std::string out(1, static_cast<char>(flags));
    for (const std::string& f : files) {
        for (int k = 0; k < 4; ++k) out += static_cast<char>((f.size() >> (8 * k)) & 0xFF);
        out += f;
    }
    return out;
}
