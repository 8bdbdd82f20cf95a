// The structure of a DICOM file as DCMTK's parser follows it (preamble, meta
// header, the data set in its transfer syntax, deflated or not, sequences,
// items, encapsulated pixel data), walked over the element headers alone:
// values are passed by their lengths, never read. Only a sound file is handed
// to DCMTK: one whose parse stays within the bounds below and holds nothing a
// data set cannot (a tag repeated or out of order at its level, a group 0000
// element after the meta header, an attribute the read takes that is longer
// than its VR and multiplicity allow).
#pragma once

#include <cstdint>

#include <dcmtk/dcmdata/dcxfer.h>

#include "header_allowance.h"

class ByteSource;

struct StructureBounds {
    // Values up to this length are loaded by the parse; longer ones are left
    // in the file (every value is loaded from memory or a deflated stream).
    uint64_t loadAtMost = 0;
    uint64_t allowance = kHeaderAllowanceBytes;  // what the parse may hold
    int maxDepth = kMaxSequenceDepth;
};

struct FileStructure {
    bool sound = false;
    uint64_t parsedBytes = 0;               // what the parse holds at most
    uint64_t valueBytes = 0;                // the values, loaded or not
    uint64_t objects = 0;                   // elements, items and sequences
    bool largeValuesArePixels = true;       // no value but a fragment is longer than loadAtMost
};

// Walks the file from its first byte.
FileStructure walkDicomFile(ByteSource& file, const StructureBounds& bounds);

// The transfer syntax the file's meta header names, from the meta header
// alone: EXS_Unknown when it names none (or the meta header is not sound).
E_TransferSyntax namedDataSetSyntax(ByteSource& file);
