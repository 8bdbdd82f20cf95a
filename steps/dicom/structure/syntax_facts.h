// What DCMTK's table of transfer syntaxes says of one, looked up once per
// syntax: DcmXfer scans its table on every construction.
#pragma once

#include <string>

#include <dcmtk/dcmdata/dcxfer.h>

struct SyntaxFacts {
    bool explicitVr = true;
    bool bigEndian = false;        // of the data set's elements
    bool pixelsBigEndian = false;  // of uncompressed pixel data (a private GE syntax swaps them)
    bool encapsulated = false;
    bool deflated = false;
    bool otherStreamCompression = false;
    std::string uid;               // empty for a syntax that has none (a guessed big endian implicit)
    std::string name;
};

const SyntaxFacts& syntaxFacts(E_TransferSyntax syntax);
