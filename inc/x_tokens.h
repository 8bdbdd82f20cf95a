// Tokens of DirectX text files: a character source, the lexer's state
// machine and the tokenizer with keywords and put-back tokens.
#pragma once

#include <deque>
#include <istream>
#include <memory>
#include <string>

#include "value_tree.h"

struct XToken {
    std::string text;
    int kind = 0;
};

// Raw kinds from XLexer::next; punctuation tokens carry their character code.
enum XRawKind { kRawIdentifier = 'I', kRawNumber = 'N', kRawString = 'S' };

// Token kinds from XTokenizer::next.
enum XTokenKind {
    kHeader = 1,
    kFrame = 2,
    kMaterial = 3,
    kMesh = 4,
    kMeshNormals = 5,
    kMeshTextureCoords = 6,
    kMeshMaterialList = 7,
    kFrameTransformMatrix = 8,
    kTextureFilename = 9,
    kName = 10,
    kString = 11,
    kNumber = 12,
};

extern const char* const kEndOfFile;       // "End of file"
extern const char* const kParserOverflow;  // "parser overflow!!!"

// One character at a time from a stream, with one character of look-back.
class XCharSource {
public:
    explicit XCharSource(std::istream& stream);

    // The held character again, or the next byte; throws "End of file".
    char read()
    {
        if (!held) {
            if (pos_ == end_) refill();
            current = *pos_++;
        }
        held = false;
        return current;
    }

    // The bytes after the current one that are read without a refill; taking
    // some of them with skip(n) is the same as reading them one by one.
    const char* ahead() const { return pos_; }
    size_t aheadCount() const { return size_t(end_ - pos_); }
    void skip(size_t n)
    {
        pos_ += n;
        current = pos_[-1];
    }

    std::istream& stream;
    char current = 0;
    bool held = false;

private:
    void refill();
    std::unique_ptr<char[]> chunk_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
};

class XLexer {
public:
    static constexpr int kBufferSize = 16384;
    static constexpr int kMaxToken = 16382;

    explicit XLexer(std::unique_ptr<std::istream> input);
    ~XLexer();
    XLexer(const XLexer&) = delete;
    XLexer& operator=(const XLexer&) = delete;

    // The next raw token; throws "End of file" or "parser overflow!!!".
    XToken next();
    // The same, written into out.
    void next(XToken& out);

    // Class of a byte: the character itself, '1' digit, 'A' letter, ' ' blank, 0 other.
    static int charClass(char c);

    std::unique_ptr<std::istream> stream;
    std::unique_ptr<XCharSource> source;
    char buffer[kBufferSize];
    int length = 0;
    int state = 0;

private:
    void store(char c);
    // Stores the run of following characters of class '1' or 'A' (identifiers),
    // or also '.', 'e', 'x' (numbers), as far as the source holds them without a refill.
    void storeRun(bool number);
    void emit(int kind, XToken& out);
};

class XTokenizer {
public:
    explicit XTokenizer(const char* fileName);
    explicit XTokenizer(std::unique_ptr<std::istream> input);
    ~XTokenizer();
    XTokenizer(const XTokenizer&) = delete;
    XTokenizer& operator=(const XTokenizer&) = delete;

    XToken next();
    void putBack(const XToken& token);

    varRef keywords;
    std::unique_ptr<XLexer> lexer;
    std::deque<XToken> pushedBack;
};
