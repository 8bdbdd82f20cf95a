#include "comparable_parse.h"

#include <dcmtk/dcmdata/dcbytstr.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcstack.h>

#include "fuzz_scratch.h"
#include "kept_elements.h"

namespace {
bool isContainer(DcmEVR evr)
{
    return evr == EVR_item || evr == EVR_metainfo || evr == EVR_dataset || evr == EVR_pixelSQ ||
           evr == EVR_pixelItem || evr == EVR_fileFormat;
}

// The meta header's group length and its group 0002 elements agree on where
// it ends. DcmMetaInfo::read takes the length as the end when there is one
// (reading the data set's first elements into the meta header when it is too
// long, leaving meta elements to the data set when it is too short); the
// reader takes group 0002 as the meta header, as DCMTK does only when the
// length is missing. When the two disagree the file is malformed, and either
// reading is fair.
const char* whyNotOneMetaHeader(DcmFileFormat& whole)
{
    DcmMetaInfo& meta = *whole.getMetaInfo();
    for (DcmObject* obj = meta.nextInContainer(nullptr); obj; obj = meta.nextInContainer(obj))
        if (obj->getGTag() != 0x0002) return "a meta header whose group length ends it elsewhere";
    DcmDataset& ds = *whole.getDataset();
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj; obj = ds.nextInContainer(obj))
        if (obj->getGTag() == 0x0002) return "a meta header whose group length ends it elsewhere";
    return nullptr;
}

// Whether the object on top of the stack stands in an item.
bool inItem(DcmStack& stack)
{
    for (unsigned long k = 0; k < stack.card(); ++k)
        if (stack.elem(k)->ident() == EVR_item) return true;
    return false;
}

// Every element of the meta header and data set, at every depth, is public
// and known to DCMTK's dictionary, with a standard VR where the file writes
// VRs.
const char* whyNotPublic(DcmFileFormat& whole)
{
    const bool explicitVr = DcmXfer(whole.getDataset()->getOriginalXfer()).isExplicitVR();
    DcmStack stack;
    while (whole.nextObject(stack, OFTrue).good()) {
        DcmObject* obj = stack.top();
        if (isContainer(obj->ident())) continue;
        const DcmTag& tag = obj->getTag();
        // Zero bytes between elements or after the pixel data: DCMTK reads
        // them as empty (0000,0000) elements of a VR of two zero bytes, the
        // reader passes them as such; neither keeps anything of them.
        if (tag.getGroup() == 0 && tag.getElement() == 0 && obj->getLength() == 0) continue;
        // Private elements (odd groups): DCMTK reads their VR from the private
        // dictionary and their creators (DcmItem::readTagAndLength, "special
        // handling for private elements"), which a standard reader need not.
        if (tag.getGroup() % 2) return "an element of an odd group";
        // A tag DCMTK's dictionary lacks: in implicit VR its VR is unknown,
        // and DCMTK reads its value as bytes whatever it holds.
        if (DcmTag(tag.getGroup(), tag.getElement()).error().bad()) return "a tag DCMTK's dictionary lacks";
        // A VR that is not a standard one (bytes that name no VR, or one of
        // DCMTK's internal names): DcmVR::setVR maps the unknown ones to UN of
        // 4- or 2-byte length by whether both bytes are capitals, a rule of
        // DCMTK's own, and newDicomElement makes one of undefined length a
        // sequence. In an item of a sequence written as UN of undefined
        // length, which DCMTK reads in implicit VR as the encoding has it
        // (dcmEnableCP246Support, on by default), the VR is the dictionary's,
        // which may be one of DCMTK's own (xs, lt, ox).
        const bool dictionaryVrInItem =
            inItem(stack) && obj->getVR() == DcmTag(tag.getGroup(), tag.getElement()).getEVR();
        if ((explicitVr || tag.getGroup() == 0x0002) && !DcmVR(obj->getVR()).isStandard() && !dictionaryVrInItem)
            return "a VR that is not standard";
    }
    return nullptr;
}

// The kept elements (kept_elements.h) at `level` of `item` hold values within
// their bounds: a longer value the reader counts as missing by design, or
// refuses the decode for.
const char* whyNotWithinBounds(DcmItem& item, KeptLevel level)
{
    for (DcmObject* obj = item.nextInContainer(nullptr); obj; obj = item.nextInContainer(obj)) {
        const DcmTagKey key = obj->getTag();
        const WantedElement* w = wantedElement(level, uint32_t(key.getGroup()) << 16 | key.getElement());
        if (!w) continue;
        if (obj->ident() == EVR_SQ) {
            auto* sequence = static_cast<DcmSequenceOfItems*>(obj);
            if (w->items == KeptLevel::None || sequence->card() == 0) continue;
            if (const char* why = whyNotWithinBounds(*sequence->getItem(0), w->items)) return why;
        } else if (obj->getLength() > w->mostBytes) {
            return "a kept value longer than its bound";
        }
    }
    return nullptr;
}

// A kept element that stands after the pixel data (tags out of order): DCMTK
// reads on to the end of the file and keeps it, the reader stops at the pixel
// data by design. DCMTK's own parse up to the pixel data
// (loadFileUntilTag, which stops at the first tag at or past it) tells which
// elements stood before it.
const char* whyNotBeforePixelData(const DcmtkSource& source, DcmFileFormat& whole)
{
    DcmDataset& all = *whole.getDataset();
    if (!all.tagExists(DCM_PixelData)) return nullptr;
    DcmFileFormat before;
    const OFCondition status =
        source.inflatedCopy.empty()
            ? before.loadFileUntilTag(source.path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                                      ERM_autoDetect, DCM_PixelData)
            : before.getDataset()->loadFileUntilTag(source.inflatedCopy.c_str(), EXS_LittleEndianExplicit,
                                                    EGL_noChange, DCM_MaxReadLength, DCM_PixelData);
    if (status.bad()) return "DCMTK's parse up to the pixel data fails";
    DcmDataset& head = *before.getDataset();
    for (DcmObject* obj = all.nextInContainer(nullptr); obj; obj = all.nextInContainer(obj)) {
        const DcmTagKey key = obj->getTag();
        if (wantedElement(KeptLevel::DataSet, uint32_t(key.getGroup()) << 16 | key.getElement()) &&
            !head.tagExists(key))
            return "a kept element after the pixel data";
    }
    return nullptr;
}

// The bytes an element takes in the file as DCMTK read it; `honoured` turns
// false when an item or sequence of explicit length holds other than what its
// length declares.
uint64_t encodedBytes(DcmObject& obj, bool explicitVr, bool& honoured)
{
    const uint64_t header = explicitVr && DcmVR(obj.getVR()).usesExtendedLengthEncoding() ? 12 : 8;
    if (obj.ident() != EVR_SQ) return header + obj.getLengthField();
    auto& sequence = static_cast<DcmSequenceOfItems&>(obj);
    uint64_t items = 0;
    for (unsigned long k = 0; k < sequence.card(); ++k) {
        DcmItem& item = *sequence.getItem(k);
        uint64_t content = 0;
        for (DcmObject* e = item.nextInContainer(nullptr); e; e = item.nextInContainer(e))
            content += encodedBytes(*e, explicitVr, honoured);
        const bool undefined = item.getLengthField() == DCM_UndefinedLength;
        if (!undefined && item.getLengthField() != content) honoured = false;
        items += 8 + content + (undefined ? 8 : 0);
    }
    const bool undefined = sequence.getLengthField() == DCM_UndefinedLength;
    if (!undefined && sequence.getLengthField() != items) honoured = false;
    return header + items + (undefined ? 8 : 0);
}

// Every item and sequence of explicit length in the data set holds what its
// length declares. DcmItem::readUntilTag ends an item of explicit length at an
// item delimiter within it (readSubElement's EC_ItemEnd), and reads on where
// the length ends inside an element; the reader follows the lengths, as the
// encoding has them. When they disagree the file is malformed, and either
// reading is fair. (A sequence read as another VR, or of VR UN read in
// implicit VR, may count as not honoured: the exclusion then only errs on the
// side of comparing less.)
const char* whyNotHonoured(DcmDataset& ds)
{
    const bool explicitVr = DcmXfer(ds.getOriginalXfer()).isExplicitVR();
    bool honoured = true;
    for (DcmObject* obj = ds.nextInContainer(nullptr); obj && honoured; obj = ds.nextInContainer(obj))
        if (obj->ident() == EVR_SQ) encodedBytes(*obj, explicitVr, honoured);
    return honoured ? nullptr : "an item or sequence whose explicit length DCMTK does not follow";
}

Sint32 framesOf(DcmDataset& ds)
{
    Sint32 frames = 1;
    return ds.findAndGetSint32(DCM_NumberOfFrames, frames).good() && frames > 1 ? frames : 1;
}
}  // namespace

const char* prepareDcmtkSource(const std::string& path, const std::string& copyPath, DcmtkSource& source)
{
    source = DcmtkSource{path, ""};
    DcmInputFileStream in(path.c_str());
    if (in.status().bad()) return nullptr;
    DcmMetaInfo meta;
    meta.transferInit();
    const OFCondition status = meta.read(in, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    meta.transferEnd();
    if (status.bad()) return nullptr;  // loadFile stops there too
    // The syntax as DcmFileFormat::lookForXfer takes it.
    DcmStack stack;
    if (meta.isEmpty() || meta.search(DCM_TransferSyntaxUID, stack).bad()) return nullptr;
    // DCMTK casts the element to a UID whatever its VR; getString of any
    // other VR leaves the UID unset.
    auto* element = dynamic_cast<DcmByteString*>(stack.top());
    char* uid = nullptr;
    if (!element || element->getString(uid).bad() || !uid) return nullptr;
    const DcmXfer xfer(uid);
    if (xfer.getStreamCompression() == ESC_none) return nullptr;
    if (in.installCompressionFilter(xfer.getStreamCompression()).bad())
        return "a compressed data set DCMTK cannot open";
    std::string inflated;
    static char buffer[1 << 16];
    while (!in.eos() && in.status().good() && inflated.size() <= kMostComparedInflatedBytes) {
        const offile_off_t n = in.read(buffer, sizeof buffer);
        if (n <= 0) break;
        inflated.append(buffer, size_t(n));
    }
    if (inflated.size() > kMostComparedInflatedBytes) return "a deflated data set of more than 4 MiB";
    // DCMTK's own read of a damaged stream fails.
    if (in.status().bad()) return "a damaged deflated data set";
    writeScratch(copyPath, inflated.data(), inflated.size());
    source.inflatedCopy = copyPath;
    return nullptr;
}

bool parseWhole(const DcmtkSource& source, DcmFileFormat& whole, bool& toTheEnd)
{
    if (source.inflatedCopy.empty()) {
        DcmInputFileStream in(source.path.c_str());
        if (in.status().bad()) return false;
        whole.transferInit();
        const OFCondition status = whole.read(in, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
        whole.transferEnd();
        toTheEnd = in.eos();
        return status.good();
    }
    // The meta header from the file, the data set from its inflated copy.
    DcmInputFileStream metaIn(source.path.c_str());
    DcmMetaInfo& meta = *whole.getMetaInfo();
    meta.transferInit();
    const OFCondition metaStatus = meta.read(metaIn, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    meta.transferEnd();
    DcmInputFileStream in(source.inflatedCopy.c_str());
    if (metaStatus.bad() || in.status().bad()) return false;
    DcmDataset& ds = *whole.getDataset();
    ds.transferInit();
    const OFCondition status = ds.read(in, EXS_LittleEndianExplicit, EGL_noChange, DCM_MaxReadLength);
    ds.transferEnd();
    toTheEnd = in.eos();
    return status.good();
}

const char* whyNotCompared(const DcmtkSource& source, DcmFileFormat& whole, bool toTheEnd)
{
    // A parse that ended before the end of the file and before any pixel
    // data: DcmItem::readSubElement returns EC_ItemEnd for an item delimiter
    // where an element is due, and DcmDataset::read takes that as the end of
    // the data set, without an error; the reader passes such a stray
    // delimiter (and reads on to the pixel data). A delimiter there is
    // malformed, and either reading is fair. (Past the pixel data the reader
    // reads nothing.)
    if (!toTheEnd && !whole.getDataset()->tagExists(DCM_PixelData)) return "a data set DCMTK ends early";
    if (const char* why = whyNotHonoured(*whole.getDataset())) return why;
    if (const char* why = whyNotOneMetaHeader(whole)) return why;
    if (const char* why = whyNotPublic(whole)) return why;
    if (const char* why = whyNotWithinBounds(*whole.getDataset(), KeptLevel::DataSet)) return why;
    return whyNotBeforePixelData(source, whole);
}

bool frameLaidOutPlainly(DcmFileFormat& whole)
{
    DcmDataset& ds = *whole.getDataset();
    if (!DcmXfer(ds.getOriginalXfer()).isEncapsulated()) return true;
    DcmElement* e = nullptr;
    if (ds.findAndGetElement(DCM_PixelData, e).bad()) return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(e);
    if (!pixels) return false;
    E_TransferSyntax xfer = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixels->getOriginalRepresentationKey(xfer, parameter);
    DcmPixelSequence* sequence = nullptr;
    if (pixels->getEncapsulatedRepresentation(xfer, parameter, sequence).bad() || !sequence) return false;
    return sequence->card() == static_cast<unsigned long>(framesOf(ds)) + 1;
}
