/*
 * Checks a file's structure with a bounded walk of its raw bytes before DCMTK parses it, so DCMTK
 * only sees regular files that the walk found sound. The share then takes the walk's parsed byte
 * count.
 */
#include "bounded_file_format.h"

#include <sys/stat.h>

#include "byte_window.h"
#include "dicom_messages.h"
#include "dicom_structure.h"
#include "file_descriptor.h"

bool loadBoundedFile(const std::string& path, uint32_t maxReadLength, DcmFileFormat& file, HeaderShare* share)
{
    startFileMessages();
    const FileDescriptor fd(path);
    struct stat st;
    // An unopenable path, a failed stat or a non-regular file stops here, before any walk.
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FileBytes bytes(fd.get(), uint64_t(st.st_size));
    StructureBounds bounds;
    bounds.loadAtMost = maxReadLength;
    const FileStructure structure = walkDicomFile(bytes, bounds);
    if (!structure.sound) return false;
    if (share) share->take(structure.parsedBytes);
    return file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, maxReadLength, ERM_autoDetect).good();
}
