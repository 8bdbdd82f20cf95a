#include "dicom_structure.h"

#include <cstring>
#include <string>

#include <dcmtk/dcmdata/dctag.h>

#include "dicom_element_walk.h"
#include "inflated_bytes.h"

using namespace dicomwalk;

namespace {
constexpr size_t kPreamble = 128;
constexpr size_t kGroupLengthElement = 12;  // DCMTK reads no meta header from fewer bytes
constexpr uint32_t kMostUidBytes = 64;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint16_t swapped(uint16_t v) { return uint16_t(v << 8 | v >> 8); }

bool standardVr(const char* p)
{
    const char name[3] = {p[0], p[1], '\0'};
    return isLetter(p[0]) && isLetter(p[1]) && DcmVR(name).isStandard();
}

// The transfer syntax DCMTK guesses from a tag and VR's 6 bytes
// (DcmItem::checkTransferSyntax).
E_TransferSyntax guessFromTagAndVr(const char* p)
{
    const uint16_t group = word16(p, false), element = word16(p + 2, false);
    const DcmTag little(group, element), big(swapped(group), swapped(element));
    const bool vr = standardVr(p + 4);
    const bool littleKnown = little.error().good(), bigKnown = big.error().good();
    bool bigEndian = false;
    if (littleKnown != bigKnown) bigEndian = bigKnown;
    else if (littleKnown) bigEndian = little.getGTag() > 0xff && big.getGTag() <= 0xff;
    if (bigEndian) return vr ? EXS_BigEndianExplicit : EXS_BigEndianImplicit;
    return vr ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit;
}

// The guess for the next bytes. The files of a directory mostly begin alike:
// each thread keeps its last guess.
E_TransferSyntax guessSyntax(ByteWindow& in)
{
    const char* p = in.look(6);
    if (!p) return EXS_LittleEndianExplicit;
    thread_local std::string lastBytes;
    thread_local E_TransferSyntax lastGuess = EXS_Unknown;
    if (lastBytes.compare(0, std::string::npos, p, 6) != 0) {
        lastBytes.assign(p, 6);
        lastGuess = guessFromTagAndVr(p);
    }
    return lastGuess;
}

// Group 0002 next, in either byte order.
bool metaNext(ByteWindow& in)
{
    const char* p = in.look(2);
    return p && ((p[0] == 2 && p[1] == 0) || (p[0] == 0 && p[1] == 2));
}

// The transfer syntax a UID names, as DCMTK cleans it: white space removed,
// up to the first zero byte. Each thread keeps the last one it looked up.
E_TransferSyntax namedSyntax(const char* p, size_t n)
{
    std::string uid;
    for (size_t k = 0; k < n && p[k] != '\0'; ++k)
        if (!std::strchr(" \t\n\v\f\r", p[k])) uid += p[k];
    thread_local std::string lastUid;
    thread_local E_TransferSyntax lastSyntax = EXS_Unknown;
    if (uid != lastUid) {
        lastUid = uid;
        lastSyntax = uid.empty() ? EXS_Unknown : DcmXfer(uid.c_str()).getXfer();
    }
    return lastSyntax;
}

// The meta header as DCMTK reads it (DcmMetaInfo::read): elements of group
// 0002 in the syntax guessed from the first of them, as far as its group
// length says or while group 0002 follows. A meta header holds plain values
// in ascending order; anything else is not followed.
class MetaWalk {
public:
    MetaWalk(ByteWindow& in, ElementWalk& values) : in_(in), values_(values) { values_.readFrom(in); }

    Step walk(E_TransferSyntax& dataSet)
    {
        const char* p = in_.look(kPreamble + 4);
        if (p && std::memcmp(p + kPreamble, "DICM", 4) == 0) in_.skip(kPreamble + 4);
        syntax_ = syntaxOf(guessSyntax(in_));
        start_ = in_.offset();
        if (!in_.look(kGroupLengthElement)) return Step::Broken;
        if (!metaNext(in_)) return Step::Ok;

        ElementHeader h;
        if (!readElementHeader(in_, syntax_, h)) return Step::Broken;
        if (h.group == 0x0002 && h.element == 0x0000 && h.length > 0) {
            uint32_t groupLength = 0;
            if (const Step st = groupLengthOf(h, groupLength); st != Step::Ok) return st;
            const uint64_t end = in_.offset() - start_ + groupLength;
            while (in_.offset() - start_ < end)
                if (const Step st = next(); st != Step::Ok) return st;
        } else {
            if (const Step st = element(h); st != Step::Ok) return st;
            while (metaNext(in_))
                if (const Step st = next(); st != Step::Ok) return st;
        }
        dataSet = found_ ? named_ : EXS_Unknown;
        return Step::Ok;
    }

private:
    Step groupLengthOf(const ElementHeader& h, uint32_t& groupLength)
    {
        if (h.length != 4 || h.vr != EVR_UL) return Step::Refused;
        const char* p = in_.look(4);
        if (!p) return Step::Broken;
        groupLength = word32(p, syntax_.bigEndian);
        last_ = 0x00020000;
        return values_.value(4, false, true);
    }

    Step next()
    {
        ElementHeader h;
        if (!readElementHeader(in_, syntax_, h)) return Step::Broken;
        return element(h);
    }

    Step element(const ElementHeader& h)
    {
        const uint32_t tag = uint32_t(h.group) << 16 | h.element;
        if (h.delimiter || h.length == kUndefinedLength || h.vr == EVR_SQ || tag <= last_) return Step::Refused;
        last_ = tag;
        if (tag == 0x00020010 && h.vr == EVR_UI) {
            if (h.length > kMostUidBytes) return Step::Refused;
            const char* p = in_.look(h.length);
            if (!p && h.length > 0) return Step::Broken;
            named_ = namedSyntax(p, h.length);
            found_ = true;
        }
        return values_.value(h.length, false, true);
    }

    ByteWindow& in_;
    ElementWalk& values_;
    Syntax syntax_;
    uint64_t start_ = 0;
    uint32_t last_ = 0;
    bool found_ = false;
    E_TransferSyntax named_ = EXS_Unknown;
};
}  // namespace

FileStructure walkDicomFile(ByteSource& file, const StructureBounds& bounds)
{
    FileStructure out;
    ByteWindow in(file);
    ElementWalk walk(bounds, out);
    E_TransferSyntax syntax = EXS_Unknown;
    MetaWalk meta(in, walk);
    Step st = meta.walk(syntax);
    if (st == Step::Ok) {
        if (syntax == EXS_Unknown) syntax = guessSyntax(in);
        switch (DcmXfer(syntax).getStreamCompression()) {
        case ESC_none: st = walk.dataSet(in, syntaxOf(syntax)); break;
        case ESC_zlib: {
            // DCMTK loads every value of a deflated data set; the walk counts
            // them all (and each header as an object of far more bytes), so it
            // ends before the inflated bytes pass the allowance.
            InflatedBytes inflated(in);
            ByteWindow data(inflated);
            walk.loadEveryValue();
            st = walk.dataSet(data, syntaxOf(syntax));
            break;
        }
        default: st = Step::Broken;
        }
    }
    out.sound = st == Step::Ok;
    return out;
}

E_TransferSyntax namedDataSetSyntax(ByteSource& file)
{
    FileStructure out;
    StructureBounds bounds;
    ByteWindow in(file);
    ElementWalk walk(bounds, out);
    E_TransferSyntax syntax = EXS_Unknown;
    return MetaWalk(in, walk).walk(syntax) == Step::Ok ? syntax : EXS_Unknown;
}
