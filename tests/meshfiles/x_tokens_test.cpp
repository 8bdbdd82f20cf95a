// DirectX text tokens: the lexer's cuts, keyword kinds, put-back order and limits.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "x_tokens.h"

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// Hands an in-memory copy of the text to the tokenizer, which takes ownership of it.
std::unique_ptr<std::istream> textStream(const std::string& text)
{
    return std::unique_ptr<std::istream>(new std::istringstream(text));
}

// Every token up to the end of the input.
Tokens tokensOf(const std::string& text)
{
    XTokenizer tokenizer(textStream(text));
    Tokens out;
    // The tokenizer ends by throwing a C string. Any message other than the end of the input fails
    // the test, and the tokens gathered before it are kept.
    try {
        for (;;) {
            XToken t = tokenizer.next();
            out.emplace_back(t.kind, t.text);
        }
    } catch (const char* m) {
        EXPECT_STREQ(m, "End of file");
    }
    return out;
}

}  // namespace

TEST(XTokenizer, CutsTextIntoTokens)
{
    struct Case {
        const char* input;
        Tokens expected;
    };
    // The kinds seen here are 10 for names, 11 for strings, 12 for numbers, 1 to 9 for the
    // keywords in the listed order, and a punctuation mark's own character code. Numbers stop at a
    // letter or a plus, so "0302txt" splits. # and // comment to the end of the line, while a lone
    // / is a token. A string keeps its escapes raw. Unlisted characters, angle brackets included,
    // are skipped. Input ending inside a token yields nothing for it.
    const Case cases[] = {
        {"1e+006\n", {{12, "1e"}, {'+', "+"}, {12, "006"}}},
        {".5\n", {{'.', "."}, {12, "5"}}},
        {"-12.5e-3;", {{12, "-12.5e-3"}, {';', ";"}}},
        {"1E5 ", {{12, "1"}, {10, "E5"}}},
        {"0x1F ", {{12, "0x1"}, {10, "F"}}},
        {"Patient-1\n", {{10, "Patient-1"}}},
        {"0302txt\n", {{12, "0302"}, {10, "txt"}}},
        {"xof 0302txt 0064\n", {{10, "xof"}, {12, "0302"}, {10, "txt"}, {12, "0064"}}},
        {"_a1-b\t\r\v\fc ", {{10, "_a1-b"}, {10, "c"}}},
        {"Mesh mesh\n", {{4, "Mesh"}, {10, "mesh"}}},
        {"Header Frame Material Mesh MeshNormals MeshTextureCoords MeshMaterialList "
         "FrameTransformMatrix TextureFilename\n",
         {{1, "Header"}, {2, "Frame"}, {3, "Material"}, {4, "Mesh"}, {5, "MeshNormals"},
          {6, "MeshTextureCoords"}, {7, "MeshMaterialList"}, {8, "FrameTransformMatrix"},
          {9, "TextureFilename"}}},
        {"a # comment { 1\nb // c ; 2\nd / e\n",
         {{10, "a"}, {10, "b"}, {10, "d"}, {'/', "/"}, {10, "e"}}},
        {"a/b ", {{10, "a"}, {'/', "/"}, {10, "b"}}},
        {"\"a\\\"b\" x\n", {{11, "a\\\"b"}, {10, "x"}}},
        {"\"two\nlines\"", {{11, "two\nlines"}}},
        {"\"\"", {{11, ""}}},
        {"<3D82AB44-62DA>\n", {{12, "3"}, {10, "D82AB44-62DA"}}},
        {"()*+,.:;=[\\]{}", {{'(', "("}, {')', ")"}, {'*', "*"}, {'+', "+"}, {',', ","}, {'.', "."},
                             {':', ":"}, {';', ";"}, {'=', "="}, {'[', "["}, {'\\', "\\"}, {']', "]"},
                             {'{', "{"}, {'}', "}"}}},
        {"a!$%&'<>?@^`|~\x7f\x01z ", {{10, "a"}, {10, "z"}}},
        {"a\xc3\xa9z\x80\xff ", {{10, "a"}, {10, "z"}}},
        {"", {}},
        {"last", {}},
        {"12", {}},
        {"\"open string", {}},
    };
    // Names the input in a failure, so a broken case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.input), c.expected) << c.input;
}

TEST(XTokenizer, PutBackTokensComeBackFirstInOrder)
{
    XTokenizer tokenizer(textStream("Mesh b c "));
    XToken first = tokenizer.next();
    XToken second = tokenizer.next();
    // First is put back before second, and next gives them back in that same order before reading
    // on to "c".
    tokenizer.putBack(first);
    tokenizer.putBack(second);
    XToken a = tokenizer.next();
    XToken b = tokenizer.next();
    XToken c = tokenizer.next();
    EXPECT_EQ(std::make_pair(a.kind, a.text), std::make_pair(4, std::string("Mesh")));
    EXPECT_EQ(std::make_pair(b.kind, b.text), std::make_pair(10, std::string("b")));
    EXPECT_EQ(std::make_pair(c.kind, c.text), std::make_pair(10, std::string("c")));
}

TEST(XTokenizer, TokenLengthLimit)
{
    struct Case {
        char first;
        int length;
        bool fits;
    };
    // Names and numbers of 16382 characters fit and 16383 overflow. A quoted token of 16383 fits
    // because its quotes are not stored.
    const Case cases[] = {{'a', 16382, true}, {'a', 16383, false}, {'1', 16382, true},
                          {'1', 16383, false}, {'"', 16383, true}, {'"', 16384, false}};
    for (const Case& c : cases) {
        // A string's quotes are not stored: a quoted token of length L holds L - 1 characters.
        const std::string token = c.first == '"' ? "\"" + std::string(size_t(c.length - 1), 'q') + "\""
                                                 : std::string(1, c.first) + std::string(size_t(c.length - 1), c.first == 'a' ? 'b' : '7');
        // The trailing space ends the token, since input that ends inside a token yields no token
        // for it.
        XTokenizer tokenizer(textStream(token + " "));
        if (c.fits) {
            XToken t = tokenizer.next();
            EXPECT_EQ(t.text.size(), size_t(c.first == '"' ? c.length - 1 : c.length));
        } else {
            try {
                tokenizer.next();
                ADD_FAILURE() << "no overflow for length " << c.length;
            } catch (const char* m) {
                EXPECT_STREQ(m, "parser overflow!!!");
            }
        }
    }
}

TEST(XTokenizer, MissingFileEndsAtTheFirstToken)
{
    // Building the tokenizer on a missing file raises nothing; the first call to next throws.
    XTokenizer tokenizer("/nonexistent/file.x");
    EXPECT_THROW(tokenizer.next(), const char*);
}

TEST(XTokenizer, ReadsAcrossTheSourceChunks)
{
    // Tokens that straddle the character source's internal refills.
    std::string text;
    // About 170 thousand characters of numbers, each followed by a semicolon.
    for (int i = 0; i < 30000; ++i) text += std::to_string(i) + ";";
    text += "\n";
    const Tokens t = tokensOf(text);
    // Each number and its semicolon make two tokens, so there are 60000 in all. The final newline
    // lets the last semicolon end cleanly.
    ASSERT_EQ(t.size(), 60000u);
    for (int i = 0; i < 30000; ++i) ASSERT_EQ(t[size_t(2 * i)].second, std::to_string(i));
}
