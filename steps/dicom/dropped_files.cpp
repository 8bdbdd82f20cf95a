#include "dropped_files.h"

#include <iostream>

DroppedFiles::~DroppedFiles()
{
    if (count_ > kNamed)
        std::cerr << "Cannot read " + std::to_string(count_ - kNamed) + " more file" + (count_ - kNamed > 1 ? "s" : "") +
                         "\n"
                  << std::flush;
}

void DroppedFiles::add(const std::string& path, const std::string& reason)
{
    if (++count_ <= kNamed) name(path, reason);
}

void DroppedFiles::name(const std::string& path, const std::string& reason)
{
    std::cerr << "Cannot read " + path + ": " + reason + "\n" << std::flush;
}
