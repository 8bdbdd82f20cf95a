/*
 * Opens the file once and checks it is the same regular file the caller examined and within the
 * header allowance. It then reads the preamble mark and the transfer syntax the meta header names.
 * Only an encapsulated data set goes further: its structure is walked from the file with a small
 * load bound, and the memory held is estimated. The whole file is then read into a buffer, walked
 * again with every value loaded, and handed to DCMTK's read from a memory stream.
 */
#include "dicom_file_in_memory.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <dcmtk/dcmdata/dcistrmb.h>

#include "bounded_file_format.h"
#include "byte_window.h"
#include "dicom_messages.h"
#include "dicom_structure.h"
#include "file_descriptor.h"

namespace {
constexpr size_t kPreamble = 128;
constexpr Uint32 kLoadEveryValue = 0xFFFFFFFFu;
}  // namespace

InMemoryLoad loadEncapsulatedFile(const std::string& path, const struct stat& st, BoundedFileFormat& file,
                                  std::optional<bool>& dicmMark)
{
    startFileMessages();
    const FileDescriptor fd(path);
    struct stat opened;
    // The opened file must be the one `st` describes (same device and inode); anything larger than
    // the allowance is left to the usual load.
    if (fd.get() < 0 || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino || uint64_t(opened.st_size) > kHeaderAllowanceBytes)
        return InMemoryLoad::NotRead;

    const size_t size = size_t(opened.st_size);
    char prefix[kPreamble + 4];
    dicmMark = readUpTo(fd.get(), prefix, sizeof prefix, 0) == sizeof prefix && std::memcmp(prefix + kPreamble, "DICM", 4) == 0;
    if (!*dicmMark) return InMemoryLoad::NotRead;

    FileBytes meta(fd.get(), size);
    if (!DcmXfer(namedDataSetSyntax(meta)).isEncapsulated()) return InMemoryLoad::NotRead;

    // Its structure from the file first: no value it does not need is read.
    FileBytes onDisk(fd.get(), size);
    StructureBounds fromFile;
    fromFile.loadAtMost = kHeaderReadLength;
    const FileStructure structure = walkDicomFile(onDisk, fromFile);
    if (!structure.sound) return InMemoryLoad::Failed;
    // Memory the in-memory parse holds: the buffer itself, a fixed cost per element, item and
    // sequence, and every value's bytes.
    const uint64_t held = size + structure.objects * kParsedObjectBytes + structure.valueBytes;
    if (!structure.largeValuesArePixels || held > kHeaderAllowanceBytes) return InMemoryLoad::NotRead;

    // A file that changes meanwhile is loaded the usual way.
    file.share().take(held);
    std::vector<char> bytes(size);
    if (readUpTo(fd.get(), bytes.data(), size, 0) != size) return InMemoryLoad::NotRead;
    MemoryBytes inMemory(bytes.data(), size);
    StructureBounds fromMemory;
    fromMemory.loadAtMost = std::numeric_limits<uint64_t>::max();
    // The second walk may only use what the buffer leaves of the allowance.
    fromMemory.allowance = kHeaderAllowanceBytes - size;
    if (!walkDicomFile(inMemory, fromMemory).sound) return InMemoryLoad::NotRead;

    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), offile_off_t(bytes.size()));
    stream.setEos();
    file.transferInit();
    // The largest possible read length makes DCMTK load every value from the buffer, so none is
    // left to be read from the file later.
    const OFCondition status = file.read(stream, EXS_Unknown, EGL_noChange, kLoadEveryValue);
    file.transferEnd();
    // The stream lets go of the buffer before `bytes` is freed at return.
    stream.releaseBuffer();
    return status.good() ? InMemoryLoad::Loaded : InMemoryLoad::Failed;
}
