// Reads a DirectX text file into a mesh tree, echoing its block structure.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "value_tree.h"
#include "x_tokens.h"

class XReader {
public:
    // Blocks open at once, of any kind: each one indents the echo of every
    // name and string inside it by one more step.
    static constexpr int kMaxDepth = 30;
    // The root and one frame per open block.
    static constexpr int kStackSize = kMaxDepth + 1;

    explicit XReader(const std::string& fileName);
    explicit XReader(std::unique_ptr<std::istream> input);
    ~XReader();
    XReader(const XReader&) = delete;
    XReader& operator=(const XReader&) = delete;

    // Shares the tree with the reader's root and reads the file to its end;
    // never throws, returns 0.
    int parse(varRef& tree);
    // The next token's text when it is a name, else "_EmptyName" (the token is put back).
    std::string readName();

    std::vector<double> numbers;
    std::unique_ptr<XTokenizer> tokenizer;
    int depth = 0;
    std::vector<varRef> stack;
    int top = 0;
    // Blocks whose numbers did not match their counts; only the first is reported at once.
    int droppedBlocks = 0;

private:
    void readTokens();
    // "{" and "}" in either mode: the depth within its bounds.
    void openBrace();
    void closeBrace();
    void onStructureToken(const XToken& token, int& blockKind, bool& dataMode, std::string& name);
    void finishBlock(int blockKind, const std::string& name);
    void finishMesh(const char* vertKey, const char* faceKey);
    void finishTextureCoords();
    void finishMaterialList();
    void finishMaterial(const std::string& name);
    void finishFrameMatrix();
    varRef& currentFrame() { return stack[size_t(top)]; }
    varRef currentMesh();
};
