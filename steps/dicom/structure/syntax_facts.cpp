/*
 * Builds on first use one SyntaxFacts for each integer value from EXS_Unknown through the private
 * GE syntax, each from a single DcmXfer, and returns references into that table.
 */
#include "syntax_facts.h"

#include <array>

namespace {
constexpr int kFirst = EXS_Unknown;
constexpr int kLast = EXS_PrivateGE_LEI_WithBigEndianPixelData;

SyntaxFacts factsOf(E_TransferSyntax syntax)
{
    const DcmXfer x(syntax);
    SyntaxFacts f;
    f.explicitVr = x.isExplicitVR() != OFFalse;
    f.bigEndian = x.getByteOrder() == EBO_BigEndian;
    f.pixelsBigEndian = x.getPixelDataByteOrder() == EBO_BigEndian;
    f.encapsulated = x.isEncapsulated() != OFFalse;
    f.deflated = x.getStreamCompression() == ESC_zlib;
    // True for any stream compression other than zlib.
    f.otherStreamCompression = x.getStreamCompression() != ESC_none && !f.deflated;
    f.uid = x.getXferID();
    f.name = x.getXferName();
    return f;
}
}  // namespace

const SyntaxFacts& syntaxFacts(E_TransferSyntax syntax)
{
    // A function-local static is initialised once, even when first called from several threads.
    static const std::array<SyntaxFacts, kLast - kFirst + 1> table = [] {
        std::array<SyntaxFacts, kLast - kFirst + 1> t;
        for (int s = kFirst; s <= kLast; ++s) t[size_t(s - kFirst)] = factsOf(E_TransferSyntax(s));
        return t;
    }();
    const int at = int(syntax) - kFirst;
    // A value outside the range gets the table's first entry, the facts of EXS_Unknown.
    return at >= 0 && at < int(table.size()) ? table[size_t(at)] : table[0];
}
