/*
 * describeSliceSource accepts only uncompressed little-endian 16-bit grey slices whose pixel value
 * the header read left in a file stream. It records the offset of that value and the file's
 * identity from stat. readSliceSource reopens the path and compares device, inode, size and
 * modification time with what was recorded. Only then does it read the samples at the offset in
 * one call and map them as the direct decoder does. Any change to the file between the two calls
 * makes readSliceSource return false, and decodeSlice then parses the file again.
 */
#include "slice_source.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "file_descriptor.h"
#include "slice_grey_layout.h"
#include "sound_pixel_data.h"

namespace {
int64_t modifiedNs(const struct stat& st)
{
    // Nanoseconds, so a change within the same second still counts as a different file.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool sameFile(const SliceSource& s, const struct stat& st)
{
    return s.device == st.st_dev && s.inode == st.st_ino && s.size == st.st_size && s.modifiedNs == modifiedNs(st);
}
}  // namespace

bool describeSliceSource(DcmDataset& ds, const struct stat& file, SliceSource& source)
{
    // The samples are copied byte for byte into uint16_t, so the host must be little-endian as
    // well as the file.
    if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) return false;
    const DcmXfer xfer(ds.getOriginalXfer());
    // Encapsulation or stream compression would make the bytes in the file differ from the
    // samples.
    if (!xfer.isLittleEndian() || xfer.isEncapsulated() || xfer.getStreamCompression() != ESC_none) return false;
    if (!directGreyLayout(ds, source.mapping, source.rows, source.cols) || !soundPixelData(ds)) return false;

    // The value stays in the file when it is longer than the header read took.
    DcmElement* pixels = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, pixels).bad() || pixels->valueLoaded()) return false;
    const DcmInputStreamFactory* stream = pixels->getInputStream();
    // Only a file stream gives an offset to read from.
    if (!stream || stream->ident() != DFT_DcmInputFileStreamFactory) return false;
    const uint64_t bytes = uint64_t(source.rows) * uint64_t(source.cols) * 2;
    // For example, 512 x 512 needs 524288 bytes; a shorter declared length is refused, and only
    // the first 524288 bytes of a longer one are read.
    if (pixels->getLengthField() < bytes) return false;
    source.offset = static_cast<const DcmInputFileStreamFactory*>(stream)->getOffset();
    // The samples must end inside the file as stat saw it.
    if (source.offset < 0 || uint64_t(source.offset) + bytes > uint64_t(file.st_size)) return false;

    source.device = file.st_dev;
    source.inode = file.st_ino;
    source.size = file.st_size;
    source.modifiedNs = modifiedNs(file);
    return true;
}

bool readSliceSource(const std::string& path, const SliceSource& source, DecodedSlice& slice)
{
    const FileDescriptor file(path);
    struct stat st;
    // Checked on the open descriptor, so the identity compared is that of the file actually read.
    if (file.get() < 0 || fstat(file.get(), &st) != 0 || !sameFile(source, st)) return false;
    const size_t count = size_t(source.rows) * size_t(source.cols);
    // Every sample is read or the slice is dropped.
    slice.data.createUncleared(tUshort, source.cols, source.rows, 1);
    // A failed allocation or a short read returns false, with ok still false.
    if (!slice.data.data || readUpTo(file.get(), slice.data.data, count * 2, static_cast<off_t>(source.offset)) != count * 2) return false;
    mapStoredSamples(slice.data.ptr<uint16_t>(), count, source.mapping);
    modalityRange(source.mapping, slice.vmin, slice.vmax);
    slice.width = source.cols;
    slice.height = source.rows;
    slice.ok = true;
    return true;
}
