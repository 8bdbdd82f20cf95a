#include "frame_zero.h"

#include <cstring>
#include <deque>
#include <vector>

#include <dcmtk/dcmdata/dcdatset.h>

#include "dicom_walk.h"
#include "file_descriptor.h"
#include "first_frame_fragments.h"
#include "fragment_items.h"
#include "pixel_codec.h"
#include "sound_pixel_data.h"
#include "syntax_facts.h"

namespace {
constexpr uint64_t kItemHeader = 8;

// The fragments read from the file: those of frame 0 in one buffer, their
// headers dropped, and those after it read one at a time as a decoder reads
// on, each in a buffer of its own.
class FrameFragments {
public:
    FrameFragments(int fd, uint64_t sequenceEnd) : fd_(fd), sequenceEnd_(sequenceEnd) {}

    // The `items` items from `from` up to `to` (a header's offset) in the file.
    bool readFrame(uint64_t from, uint64_t to, uint64_t items, FirstFrame& first, std::string& reason)
    {
        if (items == 1) {
            // One fragment: its bytes read in place.
            joined_.resize(to - from - kItemHeader);
            char header[kItemHeader];
            uint32_t length = 0;
            if (readUpTo(fd_, header, kItemHeader, off_t(from)) != kItemHeader ||
                !itemHeader(header, kItemHeader + joined_.size(), length) || length != joined_.size() ||
                readUpTo(fd_, joined_.data(), length, off_t(from + kItemHeader)) != length)
                return changed(reason);
            ends_.push_back(length);
        } else if (!readItems(from, to, reason)) {
            return false;
        }
        size_t begin = 0;
        for (const size_t end : ends_) {
            first.fragments.push_back({reinterpret_cast<const uint8_t*>(joined_.data()) + begin, end - begin});
            begin = end;
        }
        first.encoded = joined_.size();
        next_ = to;
        return true;
    }

    // Several items: read at once, their headers dropped.
    bool readItems(uint64_t from, uint64_t to, std::string& reason)
    {
        joined_.resize(to - from);
        if (readUpTo(fd_, joined_.data(), joined_.size(), off_t(from)) != joined_.size()) return changed(reason);
        size_t at = 0, kept = 0;
        while (at < joined_.size()) {
            uint32_t length = 0;
            if (!itemHeader(joined_.data() + at, joined_.size() - at, length)) return changed(reason);
            std::memmove(&joined_[kept], joined_.data() + at + kItemHeader, length);
            at += kItemHeader + length;
            kept += length;
            ends_.push_back(kept);
        }
        joined_.resize(kept);
        return true;
    }

    // The next fragment after those read, in a buffer that stays in place.
    bool more(ByteSpan& span)
    {
        char header[kItemHeader];
        uint32_t length = 0;
        if (next_ >= sequenceEnd_ || readUpTo(fd_, header, kItemHeader, off_t(next_)) != kItemHeader ||
            !itemHeader(header, kItemHeader, length))
            return false;
        if (++moreItems_ + ends_.size() > kMostFrameFragments || moreBytes_ + length > kMostEncodedFrameBytes) {
            overBound_ = true;
            return false;
        }
        std::string& bytes = after_.emplace_back(length, '\0');
        if (readUpTo(fd_, bytes.data(), length, off_t(next_ + kItemHeader)) != length) return false;
        next_ += kItemHeader + length;
        moreBytes_ += length;
        span = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        return true;
    }

    bool overBound() const { return overBound_; }

    // Items 1 to `items`, joined.
    std::string join(uint64_t items)
    {
        if (items <= ends_.size()) {
            joined_.resize(items == 0 ? 0 : ends_[size_t(items - 1)]);
        } else {
            for (uint64_t k = ends_.size(); k < items && !after_.empty(); ++k) {
                joined_ += after_.front();
                after_.pop_front();
            }
        }
        return std::move(joined_);
    }

private:
    static bool itemHeader(const char* p, size_t held, uint32_t& length)
    {
        if (held < kItemHeader || word16(p, false) != kItemGroup || word16(p + 2, false) != kItem) return false;
        length = word32(p + 4, false);
        return length != kUndefinedLength && length <= held - kItemHeader;
    }
    static bool changed(std::string& reason)
    {
        reason = "the file changed while it was read";
        return false;
    }

    int fd_;
    uint64_t sequenceEnd_;
    std::string joined_;
    std::vector<size_t> ends_;  // of each fragment's bytes in joined_
    std::deque<std::string> after_;
    uint64_t next_ = 0;
    uint64_t moreItems_ = 0;
    uint64_t moreBytes_ = 0;
    bool overBound_ = false;
};

bool refuse(std::string& reason, const std::string& why)
{
    reason = why;
    return false;
}

bool takeUncompressed(DicomWalk& walk, const WalkedFile& file, const FrameShape& shape, FrameZero& out,
                      std::string& reason)
{
    if (file.pixels.length == kUndefinedLength) return refuse(reason, "its uncompressed pixel data is in fragments");
    if (!soundUncompressed(shape, file.pixels.length))
        return refuse(reason, "its pixel data is shorter than its " + std::to_string(shape.frames) + " frame(s)");
    FrameShape one = shape;
    one.frames = 1;
    out.bytes.resize(one.storedBytes());
    if (walk.dataSet(out.bytes.size()).take(out.bytes.data(), out.bytes.size()) != out.bytes.size())
        return refuse(reason, "the file ends inside its pixel data");
    return true;
}

bool takeCompressed(int fd, const WalkedFile& file, const FrameShape& shape, FrameZero& out,
                    std::string& reason)
{
    const PixelCodec codec = pixelCodec(file.syntax);
    if (codec == PixelCodec::None)
        return refuse(reason, std::string("its pixel data is compressed as ") + syntaxFacts(file.syntax).name +
                                  ", which the program does not read");
    if (file.pixels.length != kUndefinedLength) return refuse(reason, "its compressed pixel data is not in fragments");
    const bool jpegLs = codec == PixelCodec::JpegLs;
    const FragmentItems& items = file.pixels.items;
    FrameEnd end;
    if (!firstFrameEnd(items, shape.frames, jpegLs, end))
        return refuse(reason, "its pixel data has no first frame the decoders find");
    if (end.item - 1 > kMostFrameFragments) return refuse(reason, "its first frame is in more than 1,048,576 fragments");
    if (end.at - items.firstAt > kMostEncodedFrameBytes + kItemHeader * (end.item - 1))
        return refuse(reason, "its first frame is longer than 256 MiB");

    FrameFragments fragments(fd, items.sequenceEnd);
    FirstFrame first;
    if (!fragments.readFrame(items.firstAt, end.at, end.item - 1, first, reason)) return false;
    first.nextItem = end.item;
    uint64_t decoderItems = 0;
    const bool sound = soundCompressedFrame(file.syntax, shape, items.count, first,
                                            [&](ByteSpan& next) { return fragments.more(next); }, decoderItems);
    if (fragments.overBound()) return refuse(reason, "its first frame runs on into too many fragments");
    if (!sound) return refuse(reason, "its compressed first frame does not match its header");
    out.bytes = fragments.join(decoderItems);
    out.encapsulated = true;
    return true;
}
}  // namespace

bool takeFrameZero(DicomWalk& walk, int fd, const WalkedFile& file, DcmDataset& header, FrameZero& out,
                   std::string& reason)
{
    out = FrameZero{};
    FrameShape shape;
    if (!readFrameShape(header, shape))
        return refuse(reason, "its pixel module describes no grey image of at most 8192 x 8192 the program reads");
    if (!file.pixels.found) return refuse(reason, "it has no pixel data");
    if (syntaxFacts(file.syntax).encapsulated) return takeCompressed(fd, file, shape, out, reason);
    return takeUncompressed(walk, file, shape, out, reason);
}
