// Files a read could not take for a fault of their own (not a DICOM data set
// that can be read, a bound passed, pixel data no decoder here takes), named
// on standard error: the first few the index leaves out each on a line of its
// own, "Cannot read PATH: REASON", those after them counted in one line when
// the read ends; a slice that ends the read is always named. Files the index
// leaves out by its rules (no series number, not axial under the strict
// checks) are not named.
#pragma once

#include <string>

class DroppedFiles {
public:
    static constexpr int kNamed = 5;

    DroppedFiles() = default;
    ~DroppedFiles();  // "Cannot read N more files" for those not named
    DroppedFiles(const DroppedFiles&) = delete;
    DroppedFiles& operator=(const DroppedFiles&) = delete;

    void add(const std::string& path, const std::string& reason);
    // A file named whatever came before.
    void name(const std::string& path, const std::string& reason);

private:
    int count_ = 0;
};
