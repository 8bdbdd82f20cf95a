// The one parser of a DICOM file's bytes. In one forward pass it reads the
// preamble and meta header, then the data set in its transfer syntax
// (inflating a deflated one as it goes), keeps the elements the read uses
// (kept_elements.h; the first of each, wherever it stands), passes everything
// else by its length, never looks into a private element, and stops at the
// pixel data's value (for fragments: after their items' headers), so bytes
// after the pixel data are never read. Time is linear in the
// bytes passed, memory is fixed, and nesting does not grow the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcxfer.h>

#include "byte_window.h"
#include "element_header.h"
#include "fragment_items.h"
#include "kept_elements.h"

// A deflated data set is inflated for at most this many bytes before its
// pixel data.
constexpr uint64_t kMostInflatedHeaderBytes = uint64_t(64) << 20;

struct PixelDataStart {
    bool found = false;
    char vr[2] = {0, 0};      // as written (explicit VR)
    uint32_t length = 0;      // kUndefinedLength: items of fragments follow
    uint64_t offset = 0;      // of the value in the file (not for a deflated data set)
    FragmentItems items;      // of a value of undefined length, walked to its delimiter
};

struct WalkedFile {
    bool dicmMark = false;                  // a preamble and "DICM" begin the file
    E_TransferSyntax syntax = EXS_Unknown;  // of the data set as the file holds it
    bool deflated = false;
    KeptElements kept;
    PixelDataStart pixels;
    bool overlong = false;  // an element that refuses a decode was longer than its bound
};

class DicomWalk {
public:
    // The file's bytes from its first one.
    explicit DicomWalk(ByteSource& file);
    ~DicomWalk();
    DicomWalk(const DicomWalk&) = delete;
    DicomWalk& operator=(const DicomWalk&) = delete;

    // Walks to the pixel data's value, or to the end of the data set when it
    // has none. False, with what stopped it in `reason`, when the file is not
    // a data set that can be read.
    bool walk(WalkedFile& out, std::string& reason);

    // After walk(): the data set's bytes from the pixel data's value on
    // (inflated for a deflated data set; past the items of fragments), of
    // which the caller may now take up to `more` bytes beyond the bound on
    // inflated bytes.
    ByteWindow& dataSet(uint64_t more);

private:
    struct Inflated;
    bool metaHeader(bool& dicmMark, E_TransferSyntax& named, std::string& reason);
    bool elements(KeptLevel level, const ElementSyntax& s, uint64_t end, WalkedFile& out, int parent,
                  std::string& reason);
    bool keptSequence(const ElementHeader& h, const WantedElement& w, const ElementSyntax& s, WalkedFile& out,
                      int parent, std::string& reason);
    bool pass(const ElementHeader& h, const ElementSyntax& s, std::string& reason);
    bool broken(const char* what, std::string& reason) const;

    ByteWindow file_;
    std::unique_ptr<Inflated> inflated_;
    ByteWindow* in_;
    std::vector<uint64_t> seen_;  // level and tag of each wanted element met
};
