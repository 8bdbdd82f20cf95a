// The walk over element headers shared by the meta header and the data set:
// reading one header as DCMTK reads it, and the walk over a data set, its
// sequences and items, and encapsulated pixel data.
#pragma once

#include <cstdint>

#include <dcmtk/dcmdata/dcvr.h>

#include "byte_window.h"
#include "dicom_structure.h"

namespace dicomwalk {

// How a walk ends: Broken where DCMTK's parse fails as well, Refused where the
// walk does not follow the file (a bound, an order no data set has, or a
// layout DCMTK would read other than the walk).
enum class Step { Ok, Broken, Refused };

struct Syntax {
    bool explicitVr = true;
    bool bigEndian = false;
};
Syntax syntaxOf(E_TransferSyntax xfer);

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
constexpr uint64_t kNoEnd = UINT64_MAX;

struct ElementHeader {
    uint16_t group = 0;
    uint16_t element = 0;
    DcmEVR vr = EVR_UNKNOWN;  // as DCMTK takes it: read (explicit VR) or from the dictionary
    uint32_t length = 0;
    bool delimiter = false;   // an item or a delimitation item: no VR
};

// The VR DCMTK reads from two characters (DcmVR::setVR), looked up in a
// table made from DCMTK's once.
DcmEVR vrNamed(char first, char second);

// The next header, passed; false (Broken) when the bytes end inside it.
bool readElementHeader(ByteWindow& in, const Syntax& s, ElementHeader& h);

uint16_t word16(const char* p, bool bigEndian);
uint32_t word32(const char* p, bool bigEndian);

class ElementWalk {
public:
    ElementWalk(const StructureBounds& bounds, FileStructure& out) : bounds_(bounds), out_(out) {}

    // The data set from the window's offset to its end (or an item delimiter).
    Step dataSet(ByteWindow& in, const Syntax& s);
    // Values passed from here on are passed in this window.
    void readFrom(ByteWindow& in) { in_ = &in; }
    // One value of `length` bytes: counted and passed.
    Step value(uint32_t length, bool fragment, bool loaded);
    // Every value is loaded (a deflated data set).
    void loadEveryValue() { everyValueLoaded_ = true; }

private:
    Step elements(const Syntax& s, uint64_t end, uint64_t limit, int depth, bool strict, bool topLevel);
    Step element(const Syntax& s, const ElementHeader& h, uint64_t limit, int depth, bool strict,
                 bool loadedByTheRead);
    Step sequence(const Syntax& s, uint32_t length, uint64_t limit, int depth, bool strict, bool itemsMaybeFragments);
    Step fragments(const Syntax& s, uint64_t limit);
    Step count(uint64_t loadedBytes);
    Step passTo(uint64_t end);

    const StructureBounds& bounds_;
    FileStructure& out_;
    ByteWindow* in_ = nullptr;
    bool everyValueLoaded_ = false;
};

}  // namespace dicomwalk
