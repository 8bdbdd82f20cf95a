/*
 * Decodes one element header in a given byte order and VR mode. word16 and word32 build values
 * byte by byte, so the host's own byte order does not matter.
 */
#include "element_header.h"

#include <array>

#include "byte_window.h"
#include "syntax_facts.h"

namespace {
bool capital(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

ElementSyntax elementSyntaxOf(E_TransferSyntax xfer)
{
    const SyntaxFacts& f = syntaxFacts(xfer);
    return {f.explicitVr, f.bigEndian};
}

uint16_t word16(const char* p, bool bigEndian)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return bigEndian ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
}

uint32_t word32(const char* p, bool bigEndian)
{
    const uint32_t a = word16(p, bigEndian), b = word16(p + 2, bigEndian);
    // Bytes 01 02 03 04 give 0x04030201 in little endian and 0x01020304 in big endian.
    return bigEndian ? a << 16 | b : b << 16 | a;
}

bool hasLongLength(char first, char second)
{
    // Capital pairs: true but for the VRs of 2-byte lengths.
    static const std::array<bool, 26 * 26> table = [] {
        std::array<bool, 26 * 26> t;
        t.fill(true);
        for (const char* s : {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO", "LT", "PN", "SH",
                              "SL", "SS", "ST", "TM", "UI", "UL", "US"})
            t[size_t(s[0] - 'A') * 26 + size_t(s[1] - 'A')] = false;
        return t;
    }();
    // A VR that is not two capital letters counts as one with a 2-byte length; OB gives true and
    // US gives false.
    return capital(first) && capital(second) && table[size_t(first - 'A') * 26 + size_t(second - 'A')];
}

bool readElementHeader(ByteWindow& in, const ElementSyntax& s, ElementHeader& h)
{
    const char* p = in.look(8);
    if (!p) return false;
    h.tag = uint32_t(word16(p, s.bigEndian)) << 16 | word16(p + 2, s.bigEndian);
    h.vr[0] = h.vr[1] = 0;
    // Implicit VR headers, and items and delimiters in any syntax, carry no VR, so a 4-byte length
    // follows the tag.
    if (!s.explicitVr || h.isDelimiter()) {
        h.length = word32(p + 4, s.bigEndian);
        return in.skip(8);
    }
    h.vr[0] = p[4];
    h.vr[1] = p[5];
    if (!hasLongLength(p[4], p[5])) {
        h.length = word16(p + 6, s.bigEndian);
        return in.skip(8);
    }
    // A VR with a 4-byte length has two more bytes: the length sits at byte 8 and the header is 12
    // bytes long.
    p = in.look(12);
    if (!p) return false;
    h.length = word32(p + 8, s.bigEndian);
    return in.skip(12);
}
