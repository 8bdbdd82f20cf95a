// The legal files whose reading by the program is held against DCMTK's parse
// of the whole file: the phantom in every codec and layout the reader takes,
// in implicit VR and deflated, the legal but unusual files that are not large,
// and the faults of form real writers make.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dicomfx {

struct LegalFile {
    std::string name;
    std::function<void(const std::string& path)> write;
    // The same frame in a file whose decode DCMTK gets right, where DCMTK
    // misreads this one (a frame in small fragments): its samples and range
    // are the reference.
    std::function<void(const std::string& path)> sameFrame = {};
};

std::vector<LegalFile> legalFiles();

}  // namespace dicomfx
