/*
 * Turns the lexer's raw tokens into parser tokens. An identifier found in the keyword namespace
 * gets its keyword kind, and any other identifier becomes a name. Raw strings and numbers get
 * their final kinds. Tokens handed back through putBack are returned first, oldest first, before
 * the lexer is read again.
 */
#include <fstream>

#include "x_tokens.h"

XTokenizer::XTokenizer(const char* fileName)
    : XTokenizer(std::unique_ptr<std::istream>(new std::ifstream(fileName, std::ios::in | std::ios::binary)))
{
}

XTokenizer::XTokenizer(std::unique_ptr<std::istream> input) : lexer(new XLexer(std::move(input)))
{
    keywords.create(tNameSpace);
    static const char* const names[] = {"Header", "Frame", "Material", "Mesh", "MeshNormals",
                                        "MeshTextureCoords", "MeshMaterialList",
                                        "FrameTransformMatrix", "TextureFilename"};
    // Keyword kinds run consecutively from kHeader in the order of names: Header gets kHeader,
    // Frame kHeader + 1, and so on. Reordering names changes which kind each keyword gets.
    int kind = kHeader;
    for (const char* name : names) keywords.rNs().add(name, kind++, true);
}

XTokenizer::~XTokenizer() = default;

XToken XTokenizer::next()
{
    XToken t;
    if (!pushedBack.empty()) {
        t = std::move(pushedBack.front());
        pushedBack.pop_front();
        return t;
    }
    lexer->next(t);
    switch (t.kind) {
    case kRawIdentifier: {
        varRef kind;
        t.kind = keywords.find(t.text.c_str(), kind) ? kind.rInt() : kName;
        break;
    }
    case kRawString: t.kind = kString; break;
    case kRawNumber: t.kind = kNumber; break;
    default: break;
    }
    return t;
}

void XTokenizer::putBack(const XToken& token) { pushedBack.push_back(token); }
