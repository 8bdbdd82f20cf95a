/*
 * Records, while the header is read, where an uncompressed grey slice's samples lie and which file
 * holds them, then later reads them back with one call. describeSliceSource accepts only
 * little-endian, non-deflated, non-encapsulated pixel data of defined length, in a layout
 * directGreyLayout takes. It notes the device, inode, size and modification time. readSliceSource
 * refuses the read unless the open file still matches those, then maps the samples and sets the
 * value range.
 */
#include "slice_source.h"

#include "file_descriptor.h"
#include "pixel_codec.h"
#include "slice_file.h"
#include "slice_grey_layout.h"
#include "sound_pixel_data.h"
#include "syntax_facts.h"

namespace {
int64_t modifiedNs(const struct stat& st)
{
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool sameFile(const SliceSource& s, const struct stat& st)
{
    return s.device == st.st_dev && s.inode == st.st_ino && s.size == st.st_size && s.modifiedNs == modifiedNs(st);
}
}  // namespace

bool describeSliceSource(SliceFile& file, SliceSource& source)
{
    // Samples are read straight into 16-bit words, which matches the file's byte order only on a
    // little-endian host.
    if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) return false;
    const WalkedFile& walked = file.walked();
    const SyntaxFacts& syntax = syntaxFacts(walked.syntax);
    if (!walked.pixels.found || walked.deflated || syntax.bigEndian || syntax.pixelsBigEndian || syntax.encapsulated ||
        walked.pixels.length == kUndefinedLength)
        return false;
    FrameShape shape;
    if (!directGreyLayout(file.header(), source.mapping, source.rows, source.cols) ||
        !readFrameShape(file.header(), shape) || !soundUncompressed(shape, walked.pixels.length))
        return false;
    const struct stat& st = file.status();
    const uint64_t bytes = uint64_t(source.rows) * uint64_t(source.cols) * 2;
    // The file must hold every sample after the value's start: 512 by 512 needs 524288 bytes from
    // the offset.
    if (walked.pixels.offset + bytes > uint64_t(st.st_size)) return false;
    source.offset = int64_t(walked.pixels.offset);
    source.device = st.st_dev;
    source.inode = st.st_ino;
    source.size = st.st_size;
    source.modifiedNs = modifiedNs(st);
    return true;
}

bool readSliceSource(const SliceFile& file, const SliceSource& source, DecodedSlice& slice)
{
    std::string reason;
    // Any change in device, inode, size or modification nanoseconds since the header was read
    // refuses the read.
    if (!file.regular(reason) || !sameFile(source, file.status())) return false;
    const size_t count = size_t(source.rows) * size_t(source.cols);
    // Every sample is read or the slice is dropped.
    slice.data.createUncleared(tUshort, source.cols, source.rows, 1);
    if (!slice.data.data ||
        readUpTo(file.descriptor(), slice.data.data, count * 2, static_cast<off_t>(source.offset)) != count * 2)
        return false;
    mapStoredSamples(slice.data.ptr<uint16_t>(), count, source.mapping);
    modalityRange(source.mapping, slice.vmin, slice.vmax);
    slice.width = source.cols;
    slice.height = source.rows;
    slice.ok = true;
    return true;
}
