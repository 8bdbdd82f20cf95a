// One directory's sub-directories and files, sorted, with the roots to jump to.
#pragma once

#include <string>
#include <vector>

struct DirListing {
    char cwd[512] = {};              // working directory at the last refresh; "" when longer than 511
    std::vector<std::string> roots;  // "USERPROFILE", the home folder, "/"
    std::vector<std::string> files;  // names of the entries that are not directories
    std::vector<std::string> dirs;   // sub-directory names with "..", without "." and hidden ones

    // Lists path (relative paths against the working directory, which stays as it is).
    void refresh(const std::string& path);
    // Changes the working directory to path (a failure is ignored), then lists ".".
    void changeDir(const std::string& path);
};

// The working directory, or "" when it cannot be read.
std::string currentDirectory();
