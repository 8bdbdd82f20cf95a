/*
 * Takes encapsulated pixel data apart and puts it back together for fixtures. Reading starts from
 * a dataset's DcmPixelData and takes the pixel sequence of its current representation, copying
 * item 0 as the offset table and the remaining items as fragments. Writing goes the other way: a
 * stream is cut into even-length fragments, the fragments are grouped per frame, and putFrames
 * builds the offset table and installs a new sequence made by newPixelSequence.
 */
#include "dicom_reframe.h"

#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include "file_bytes.h"

namespace dicomfx {
namespace {
std::string itemBytes(DcmPixelItem& item)
{
    Uint8* bytes = nullptr;
    if (item.getUint8Array(bytes).bad()) throw std::runtime_error("unreadable pixel item");
    // An item with no value gives an empty string; the bytes are copied, so the result outlives
    // the dataset.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), item.getLength()) : std::string();
}

DcmPixelItem* newItem(const std::string& bytes)
{
    auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
    // An empty string leaves the item without a value, which is how an empty offset table is
    // stored.
    if (!bytes.empty()) item->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), Uint32(bytes.size()));
    return item;
}

}  // namespace

DcmPixelSequence* newPixelSequence(const std::string& offsetTable, const Fragments& fragments)
{
    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    // The offset table always goes in as item 0, even when empty, and the sequence takes the items
    // it is given.
    sequence->insert(newItem(offsetTable));
    for (const std::string& fragment : fragments) sequence->insert(newItem(fragment));
    return sequence;
}

DcmPixelData* pixelDataOf(DcmDataset& ds)
{
    DcmElement* element = nullptr;
    // dynamic_cast gives nullptr when the element found is not a DcmPixelData.
    return ds.findAndGetElement(DCM_PixelData, element).good() ? dynamic_cast<DcmPixelData*>(element) : nullptr;
}

PixelSequence pixelSequenceOf(DcmDataset& ds)
{
    DcmPixelData* pixels = pixelDataOf(ds);
    if (!pixels) throw std::runtime_error("no pixel data");
    E_TransferSyntax xfer = EXS_Unknown;
    const DcmRepresentationParameter* param = nullptr;
    pixels->getCurrentRepresentationKey(xfer, param);
    DcmPixelSequence* sequence = nullptr;
    // Asks for the encapsulated form of the current representation; a failure or a missing
    // sequence throws.
    if (pixels->getEncapsulatedRepresentation(xfer, param, sequence).bad() || !sequence)
        throw std::runtime_error("no encapsulated pixel data");
    PixelSequence out;
    for (unsigned long i = 0; i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        if (sequence->getItem(item, i).bad() || !item) throw std::runtime_error("no pixel item");
        (i == 0 ? out.offsetTable : out.fragments.emplace_back()) = itemBytes(*item);
    }
    return out;
}

PixelSequence readPixelSequence(const std::string& path)
{
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) throw std::runtime_error("cannot load " + path);
    return pixelSequenceOf(*file.getDataset());
}

std::string evenLength(std::string stream)
{
    if (stream.size() % 2) stream += '\0';
    return stream;
}

Fragments cutStream(const std::string& stream, const std::vector<size_t>& cuts)
{
    Fragments out;
    size_t from = 0;
    for (const size_t cut : cuts) {
        // Each cut must be even, after the previous cut (the first one after 0) and before the
        // end; e.g. 10 bytes cut at {4, 8} give fragments of 4, 4 and 2 bytes.
        if (cut % 2 || cut <= from || cut >= stream.size()) throw std::runtime_error("bad cut");
        out.push_back(stream.substr(from, cut - from));
        from = cut;
    }
    // The bytes after the last cut form the final fragment, so with no cuts the whole stream is
    // one fragment.
    out.push_back(stream.substr(from));
    return out;
}

Fragments fragmentsOfSize(const std::string& stream, size_t size)
{
    std::vector<size_t> cuts;
    // Cuts fall at size, 2 x size and so on, below the end; e.g. 10 bytes with size 4 are cut at 4
    // and 8, leaving a last fragment of 2 bytes.
    for (size_t at = size; at < stream.size(); at += size) cuts.push_back(at);
    return cutStream(stream, cuts);
}

void putFrames(DcmDataset& ds, E_TransferSyntax xfer, const std::vector<Fragments>& frames, bool offsetTable)
{
    std::string table;
    Fragments all;
    // Offsets count from the first fragment item, and each fragment adds its 8-byte item header
    // plus its bytes.
    uint32_t offset = 0;
    for (const Fragments& frame : frames) {
        table.resize(table.size() + 4);
        // A frame's offset is written before its fragments are counted; e.g. a first frame with
        // fragments of 100 and 50 bytes puts the second frame at 166.
        putLe32(table, table.size() - 4, offset);
        for (const std::string& fragment : frame) {
            // This check runs before the dataset is touched, so an odd fragment throws and leaves
            // ds as it was.
            if (fragment.size() % 2) throw std::runtime_error("fragment of odd length");
            all.push_back(fragment);
            offset += uint32_t(fragment.size() + 8);  // item tag and length, then the bytes
        }
    }
    // Without the table, item 0 is empty.
    DcmPixelSequence* sequence = newPixelSequence(offsetTable ? table : std::string(), all);
    DcmPixelData* pixels = pixelDataOf(ds);
    if (!pixels) {
        pixels = new DcmPixelData(DcmTag(DCM_PixelData, EVR_OB));
        ds.insert(pixels);
    }
    // The new sequence becomes the original representation in xfer, and the pixel data takes the
    // sequence.
    pixels->putOriginalRepresentation(xfer, nullptr, sequence);
    // A single frame leaves any NumberOfFrames already in ds unchanged.
    if (frames.size() > 1) ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames.size()).c_str());
}

}  // namespace dicomfx
