// The single files the invariants over the check and over the whole read
// take, each with the frame 0 its read sends: every file of the refused, the
// read past, the legal but unusual and the hostile tables (the hostile ones
// that are no refused row; those are the same files of another size), and
// every JPEG stream under every JPEG syntax.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dicomtest {

struct Candidate {
    std::string name;
    std::function<void(const std::string& path)> write;
    // Frame 0 of the file written at path as the program stores it, DCMTK's
    // (of the same frame in one fragment where the file spreads it); empty
    // when the read sends no slice of it.
    std::function<std::vector<uint16_t>(const std::string& path)> frame0;
};
std::vector<Candidate> invariantCandidates();

}  // namespace dicomtest
