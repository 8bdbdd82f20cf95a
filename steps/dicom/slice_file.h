// One pass's reading of a slice file: opened once, walked once (dicom_walk.h),
// the elements it keeps parsed by DCMTK as a canonical data set; for a decode,
// frame 0 taken from the same open file after the pixel data check. DCMTK
// never parses the file itself.
#pragma once

#include <memory>
#include <string>

#include <sys/stat.h>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "byte_window.h"
#include "canonical_data_set.h"
#include "dicom_walk.h"
#include "file_descriptor.h"

class SliceFile {
public:
    explicit SliceFile(const std::string& path);
    SliceFile(const SliceFile&) = delete;
    SliceFile& operator=(const SliceFile&) = delete;

    const std::string& path() const { return path_; }
    // Opened, and a regular file (fifos and devices would block the reader or
    // never end); otherwise `reason` says why not.
    bool regular(std::string& reason) const;
    const struct stat& status() const { return status_; }
    int descriptor() const { return fd_.get(); }

    // Walks the file and parses what it keeps (without pixel data): false,
    // with the reason, when the file holds no data set that can be read. Once
    // per file; later calls give the same.
    bool readHeader(std::string& reason);
    DcmDataset& header() { return parse_->dataSet(); }
    const WalkedFile& walked() const { return walked_; }

    // After readHeader: the pixel data check and the modality LUT bound, then
    // frame 0 parsed into the canonical data set after the kept elements. The
    // data set holding it, which stays the file's; null, with the reason,
    // when the file is refused. Once per file.
    DcmDataset* readFrame(std::string& reason);

private:
    bool parseHeader(std::string& reason);

    std::string path_;
    FileDescriptor fd_;
    struct stat status_ {};
    bool regular_ = false;
    std::unique_ptr<FileBytes> bytes_;
    std::unique_ptr<DicomWalk> walk_;
    WalkedFile walked_;
    std::unique_ptr<CanonicalParse> parse_;
    bool headerTried_ = false;
    std::string headerFailure_;  // empty once the header is read
};
