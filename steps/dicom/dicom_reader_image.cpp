// The pixel pass: one slice record gets its samples and, when first, the descriptive strings.
#include <iostream>
#include <memory>

#include "dicom_reader.h"
#include "record_keys.h"
#include "slice_decoder.h"

namespace {

bool undecodable(const varRef& image)
{
    // Prints a fixed line, empties the record and returns false, so a caller can return the result
    // directly.
    std::cout << "image->getStatus() != EIS_Normal\n";
    image.rNs().clear();
    return false;
}
}  // namespace

bool DicomReader1::readImage(varRef& image, bool first)
{
    return readImage(image, first, nullptr);
}

bool DicomReader1::readImage(varRef& image, bool first, std::unique_ptr<DecodedSlice> decoded)
{
    const std::string path = image["fullpath"].rString();
    // A slice not decoded ahead is decoded now, read directly from the source the header pass
    // found, when there is one.
    if (!decoded) {
        const auto source = sources_.find(path);
        decoded = decodeSlice(path, source != sources_.end() ? &source->second : nullptr, first);
    }
    // The descriptive strings are set even if the decode then fails.
    if (first && decoded->descriptive)
        for (const auto& [key, value] : *decoded->descriptive) setKey(image, key, value);
    if (!decoded->ok) {
        // Passing endsTheRead records the failure with DroppedFiles::name instead of adding it to
        // the list.
        drop(path, decoded->failure, true);
        return undecodable(image);
    }

    // The decoder must agree with the header about the size of the slice.
    const int w = image["imageW"].rInt();
    const int h = image["imageH"].rInt();
    if (w != decoded->width || h != decoded->height) {
        drop(path,
             "its first frame is " + std::to_string(decoded->width) + " x " + std::to_string(decoded->height) +
                 ", its header says " + std::to_string(w) + " x " + std::to_string(h),
             true);
        return undecodable(image);
    }

    image.add("data", cArray());
    // The record gets a fresh array that takeSamples fills from the decoded samples.
    takeSamples(image["data"].rCa(), decoded->data);
    image.add("vmin", decoded->vmin);
    image.add("vmax", decoded->vmax);
    return true;
}

void DicomReader1::drop(const std::string& path, const std::string& reason, bool endsTheRead)
{
    DroppedFiles alone;
    // Outside a read, with no list set, the reason goes to a local list that is discarded on
    // return.
    DroppedFiles& files = dropped_ ? *dropped_ : alone;
    if (endsTheRead) {
        files.name(path, reason);
        return;
    }
    files.add(path, reason);
}
