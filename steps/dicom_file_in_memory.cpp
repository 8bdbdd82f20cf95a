#include "dicom_file_in_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "explicit_vr_elements.h"
#include "file_descriptor.h"
#include "little_endian.h"

namespace {
constexpr size_t kPrefixBytes = 4096;  // holds the meta header of ordinary files
constexpr size_t kPreamble = 128;
constexpr off_t kMaxFileBytes = off_t(256) << 20;
constexpr Uint32 kLoadEveryValue = 0xFFFFFFFFu;

// The transfer syntax named in the meta header (explicit VR little endian,
// group 0002, after the preamble and "DICM"); empty when not found in `n` bytes.
std::string metaTransferSyntax(const char* p, size_t n)
{
    size_t at = kPreamble + 4;
    while (at + 8 <= n && littleEndian(p + at, 2) == 0x0002) {
        const bool longLength = hasLongLength(p + at + 4);
        const size_t header = longLength ? 12 : 8;
        if (at + header > n) break;
        const size_t length = longLength ? littleEndian(p + at + 8, 4) : littleEndian(p + at + 6, 2);
        if (length > n - at - header) break;
        if (littleEndian(p + at + 2, 2) == 0x0010) {
            std::string uid(p + at + header, length);
            while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) uid.pop_back();
            return uid;
        }
        at += header + length;
    }
    return std::string();
}
}  // namespace

InMemoryLoad loadEncapsulatedFile(const std::string& path, const struct stat& st, DcmFileFormat& file,
                                  std::optional<bool>& dicmMark)
{
    const FileDescriptor fd(path);
    struct stat opened;
    if (fd.get() < 0 || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino || opened.st_size > kMaxFileBytes)
        return InMemoryLoad::NotRead;

    const size_t size = size_t(opened.st_size);
    std::vector<char> bytes(std::min(size, kPrefixBytes));
    if (readUpTo(fd.get(), bytes.data(), bytes.size(), 0) != bytes.size()) return InMemoryLoad::NotRead;
    dicmMark = bytes.size() >= kPreamble + 4 && std::memcmp(bytes.data() + kPreamble, "DICM", 4) == 0;
    if (!*dicmMark || !DcmXfer(metaTransferSyntax(bytes.data(), bytes.size()).c_str()).isEncapsulated())
        return InMemoryLoad::NotRead;

    // The rest: a file that changes meanwhile is loaded the usual way.
    const size_t prefix = bytes.size();
    bytes.resize(size);
    if (readUpTo(fd.get(), bytes.data() + prefix, size - prefix, off_t(prefix)) != size - prefix)
        return InMemoryLoad::NotRead;

    // Values are allocated at their declared length before they are read.
    if (!elementLengthsFit(bytes.data(), bytes.size(), kPreamble + 4)) return InMemoryLoad::NotRead;

    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), offile_off_t(bytes.size()));
    stream.setEos();
    file.transferInit();
    const OFCondition status = file.read(stream, EXS_Unknown, EGL_noChange, kLoadEveryValue);
    file.transferEnd();
    stream.releaseBuffer();
    return status.good() ? InMemoryLoad::Loaded : InMemoryLoad::Failed;
}
