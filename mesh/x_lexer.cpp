/*
 * Splits DirectX text into tokens with a state machine over a byte class table: strings,
 * identifiers, numbers, single punctuation bytes, and comments from '#' or '//' to the end of the
 * line. XCharSource reads the stream in 64 KiB chunks. The lexer builds each token in a buffer of
 * kMaxToken bytes and copies runs of identifier or number bytes in bulk from the chunk. A token
 * that ends on a byte of the next token sets held, so that byte is read again. A thrown string
 * literal resets the machine before it propagates.
 */
#include <array>
#include <cctype>
#include <cstring>

#include "x_tokens.h"

const char* const kEndOfFile = "End of file";
const char* const kParserOverflow = "parser overflow!!!";

namespace {

constexpr size_t kChunkSize = 1 << 16;

std::array<signed char, 256> makeClassTable()
{
    std::array<signed char, 256> table{};
    for (int b = 0; b < 128; ++b) {
        signed char cls = 0;
        // '-' counts as a digit, so "-5" is one number token and so is "1-2".
        if (std::isdigit(b) || b == '-') cls = '1';
        else if (std::isalpha(b) || b == '_') cls = 'A';
        else if (b == ' ' || b == '\t' || b == '\r' || b == '\v' || b == '\f') cls = ' ';
        table[size_t(b)] = cls;
    }
    for (const char* p = "\"#()*+,./:;=[\\]{}"; *p; ++p) table[size_t(*p)] = *p;
    return table;  // bytes 0x80 to 0xFF stay in the line class
}

const std::array<signed char, 256> kClassTable = makeClassTable();

}  // namespace

XCharSource::XCharSource(std::istream& in) : stream(in), chunk_(new char[kChunkSize]) {}

void XCharSource::refill()
{
    stream.read(chunk_.get(), std::streamsize(kChunkSize));
    const std::streamsize got = stream.gcount();
    // End of input is reported only through the kEndOfFile exception.
    if (got <= 0) throw kEndOfFile;
    pos_ = chunk_.get();
    end_ = pos_ + got;
}

int XLexer::charClass(char c) { return kClassTable[static_cast<unsigned char>(c)]; }

XLexer::XLexer(std::unique_ptr<std::istream> input)
    : stream(std::move(input)), source(new XCharSource(*stream))
{
}

XLexer::~XLexer() = default;

void XLexer::store(char c)
{
    if (length + 1 > kMaxToken) throw kParserOverflow;
    buffer[length++] = c;
}

void XLexer::storeRun(bool number)
{
    // While a byte is held, the bytes ahead do not follow the stored one, so the per-byte states
    // take over.
    if (source->held) return;
    const char* run = source->ahead();
    const size_t available = source->aheadCount();
    size_t n = 0;
    while (n < available) {
        const char c = run[n];
        const int cls = charClass(c);
        // Numbers also take '.', 'e' and 'x' but stop at other letters: after '1', "1.5e3f" copies
        // ".5e3" and stops at 'f', and state 3 then ends the token there.
        if (!(cls == '1' || cls == 'A' || (number && (c == '.' || c == 'e' || c == 'x')))) break;
        if (number && cls == 'A' && c != 'e' && c != 'x') break;
        ++n;
    }
    if (n == 0) return;
    if (size_t(length) + n > size_t(kMaxToken)) throw kParserOverflow;
    std::memcpy(buffer + length, run, n);
    length += int(n);
    source->skip(n);
}

void XLexer::emit(int kind, XToken& out)
{
    out.text.assign(buffer, size_t(length));
    out.kind = kind;
    length = 0;
    state = 0;
}

XToken XLexer::next()
{
    XToken t;
    next(t);
    return t;
}

void XLexer::next(XToken& out)
{
    try {
        for (;;) {
            const char c = source->read();
            const int cls = charClass(c);
            switch (state) {
            case 0:
                // Newlines and other bytes of class 0 are skipped like blanks.
                if (cls == 0 || cls == ' ') break;
                if (c == '"') state = 1;
                else if (c == '#') state = 6;
                else if (c == '/') state = 5;
                else if (cls == '1') { store(c); storeRun(true); state = 3; }
                else if (cls == 'A') { store(c); storeRun(false); state = 2; }
                else { store(c); return emit(static_cast<unsigned char>(c), out); }
                break;
            case 1:
                // A backslash keeps itself and the next byte raw, so \" does not end the string;
                // the enclosing quotes are not stored.
                if (c == '\\') { store(c); state = 4; }
                else if (c == '"') return emit(kRawString, out);
                else store(c);
                break;
            case 2:
                if (cls == '1' || cls == 'A') store(c);
                else { source->held = true; return emit(kRawIdentifier, out); }
                break;
            case 3:
                if (cls == '1' || c == '.' || c == 'e' || c == 'x') store(c);
                else { source->held = true; return emit(kRawNumber, out); }
                break;
            case 4:
                store(c);
                state = 1;
                break;
            case 5:
                if (c == '/') state = 6;
                else { source->held = true; store('/'); return emit('/', out); }
                break;
            default:  // comment
                if (c == '\n') state = 0;
                break;
            }
        }
    } catch (const char*) {
        // Drops a partial token so the next call starts clean.
        length = 0;
        state = 0;
        throw;
    }
}
