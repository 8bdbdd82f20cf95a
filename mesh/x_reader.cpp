/*
 * Parses DirectX text into a tree of name spaces: a ROOT frame with nested "frames", each holding
 * "meshes", a "material" list and an "ftm" matrix. Each mesh holds vertex, face, normal, texture
 * and material-index arrays. readTokens alternates between two modes. In structure mode
 * onStructureToken tracks braces, pushes frames on a fixed stack and starts blocks. In data mode
 * number tokens collect in numbers until another token ends the block and finishBlock converts
 * them. Blocks whose numbers do not fit their counts are dropped with a message. Parsing ends only
 * by an exception, usually end of file, which parse reports before returning 0.
 */
#include "x_reader.h"

#include <fstream>
#include <iostream>

#include "trace.h"
#include "x_numbers.h"

namespace {

const char* const kEmptyName = "_EmptyName";
const char* const kTooManyFrames = "too many nested frames";
const char* const kTooDeep = "blocks nested too deeply";
const char* const kUnopenedBrace = "closing brace without an open block";
const char* const kDropped = "dropped block data that does not match its counts";

void indent(int depth)
{
    // Indents the outline echoed to standard output by three spaces per open brace.
    for (int i = 0; i < depth; ++i) std::cout << "   ";
}

varRef newNameSpace()
{
    varRef r;
    r.create(tNameSpace);
    return r;
}

// Appends rec to frame[key], creating the list on first use.
void appendTo(varRef& frame, const char* key, const varRef& rec)
{
    if (!frame.exists(key)) frame.add(key, cNameSpaceArray());
    frame[key].rNsa().push_back(rec);
}

// Adds an empty array of the given shape under key and returns its data.
template <class T> T* addArray(const varRef& rec, const char* key, int elemType, int width, int height)
{
    rec.add(key, cArray());
    cArray& a = rec[key].rCa();
    a.create(elemType, width, height, 1);
    return a.ptr<T>();
}

// The numbers of a block do not fit the counts they announce: the block is dropped.
struct BadBlock {};

}  // namespace

XReader::XReader(const std::string& fileName)
    : XReader(std::unique_ptr<std::istream>(new std::ifstream(fileName, std::ios::in | std::ios::binary)))
{
}

XReader::XReader(std::unique_ptr<std::istream> input)
    : tokenizer(new XTokenizer(std::move(input))), stack(kStackSize)
{
    stack[0] = newNameSpace();
}

XReader::~XReader() = default;

std::string XReader::readName()
{
    XToken t = tokenizer->next();
    if (t.kind == kName) return t.text;
    tokenizer->putBack(t);
    // A block without a name gets "_EmptyName", and the token read goes back for the next step.
    return kEmptyName;
}

int XReader::parse(varRef& tree)
{
    const char* ending = nullptr;
    try {
        tree = stack[0];
        tree.add("name", "ROOT");
        // The root is marked with the depth like any frame, so the first closing brace back to
        // that depth removes the marker.
        tree.rNs().add("FRAMETABS", depth, true);
        readTokens();
    } catch (const char* message) {
        ending = message;
    } catch (...) {
    }
    // The first drop was reported when it happened; the total follows only when there were more.
    if (droppedBlocks > 1) std::cerr << kDropped << ": " << droppedBlocks << " blocks in all\n";
    if (ending) std::cerr << " error=!!!" << ending << "\n";
    return 0;
}

void XReader::openBrace()
{
    if (depth >= kMaxDepth) throw kTooDeep;
    ++depth;
}

void XReader::closeBrace()
{
    if (depth <= 0) throw kUnopenedBrace;
    --depth;
}

void XReader::readTokens()
{
    bool dataMode = false;
    int blockKind = kHeader;
    std::string name;
    std::string mantissa;  // the decimal number just read when it ended in 'e', else empty
    // Resets the collected numbers and returns to structure mode with blockKind kHeader, which
    // finishBlock ignores.
    const auto endBlock = [&]() {
        finishBlock(blockKind, name);
        const std::vector<double>& flt_vec = numbers;
        TRACE(flt_vec.size());
        numbers.clear();
        mantissa.clear();
        blockKind = kHeader;
        dataMode = false;
    };
    for (;;) {
        XToken t = tokenizer->next();
        if (!dataMode) {
            onStructureToken(t, blockKind, dataMode, name);
            continue;
        }
        if (t.kind == kNumber) {
            numbers.push_back(numberValue(t.text));
            // Kept so a following '+' can be joined to it; hex tokens are left out because 'e' is
            // a digit there.
            if (t.text.back() == 'e' && t.text.find('x') == std::string::npos) mantissa = std::move(t.text);
            else mantissa.clear();
            continue;
        }
        std::string previous;
        if (!mantissa.empty()) previous.swap(mantissa);
        // Separators carry no value in data mode.
        if (t.kind == ',' || t.kind == ';') {
        } else if (t.kind == '{') {
            // A brace inside data is counted so the block's closing brace balances it.
            openBrace();
        } else if (t.kind == '+' && !previous.empty()) {
            // The lexer cuts "1e+006" into 1e, + and 006: join a positive exponent again.
            XToken exponent;
            try {
                exponent = tokenizer->next();
            } catch (const char*) {
                // End of input after '+' still converts the numbers gathered so far.
                endBlock();  // the '+' alone ends the block
                throw;
            }
            // A '-' exponent is never cut, since '-' lexes as part of the number.
            if (exponent.kind == kNumber && exponent.text[0] != '-') {
                // Replaces the value of the mantissa token alone with that of the joined text:
                // "1e" and "006" become 1e+006, 1000000.
                numbers.back() = numberValue(previous + "+" + exponent.text);
            } else {
                tokenizer->putBack(t);
                tokenizer->putBack(exponent);
                endBlock();
            }
        } else {
            // Any other token ends the block and is handed back to structure mode.
            tokenizer->putBack(t);
            endBlock();
        }
    }
}

void XReader::onStructureToken(const XToken& t, int& blockKind, bool& dataMode, std::string& name)
{
    const auto startData = [&](int kind) {
        numbers.clear();
        blockKind = kind;
        dataMode = true;
    };
    switch (t.kind) {
    case kHeader:
        indent(depth);
        std::cout << "Header\n";
        startData(kHeader);
        break;
    case kFrame: {
        name = readName();
        indent(depth);
        std::cout << "Frame " << name << "\n";
        // The stack has kStackSize slots and slot 0 is the root.
        if (top + 1 >= kStackSize) throw kTooManyFrames;
        varRef frame = newNameSpace();
        frame.add("name", name);
        // The depth before the frame's own '{'; the matching '}' brings depth back to it.
        frame.add("FRAMETABS", depth);
        appendTo(currentFrame(), "frames", frame);
        stack[size_t(++top)] = frame;
        break;
    }
    case kMaterial:
    case kMeshNormals:
    case kMeshTextureCoords:
    case kMeshMaterialList: {
        static const char* const labels[] = {"", "", "", "Material ", "", "MeshNormals ",
                                             "MeshTextureCoords ", "MeshMaterialList "};
        name = readName();
        indent(depth);
        std::cout << labels[t.kind] << name << "\n";
        startData(t.kind);
        break;
    }
    case kMesh: {
        name = readName();
        indent(depth);
        std::cout << "Mesh " << name << "\n";
        varRef mesh = newNameSpace();
        mesh.add("name", name);
        // The mesh is added before its data, so finishMesh finds it as the current frame's last
        // mesh.
        appendTo(currentFrame(), "meshes", mesh);
        startData(kMesh);
        break;
    }
    case kFrameTransformMatrix:
        indent(depth);
        std::cout << "FrameTransformMatrix\n";
        startData(kFrameTransformMatrix);
        break;
    case kTextureFilename:
        // No data mode here; the following string is echoed as a plain token.
        indent(depth);
        std::cout << "TextureFilename\n";
        break;
    case kName:
    case kString:
        indent(depth);
        std::cout << t.text << "\n";
        break;
    case '{':
        openBrace();
        std::cout << "{";
        break;
    case '}': {
        closeBrace();
        std::cout << "}";
        const int frametabs = depth;
        TRACE(frametabs);
        varRef CURRENT = currentFrame();
        if (CURRENT.exists("FRAMETABS")) {
            TRACE(CURRENT["FRAMETABS"].rInt());
            // For a frame opened at depth 1, its '{' raises depth to 2 and the '}' that returns it
            // to 1 pops the frame. top > 0 keeps the root on the stack.
            if (CURRENT["FRAMETABS"].rInt() == depth) {
                CURRENT.remove("FRAMETABS", true);
                if (top > 0) stack[size_t(top--)] = varRef();
            }
        }
        break;
    }
    default:
        break;  // numbers and other punctuation
    }
}

varRef XReader::currentMesh()
{
    cNameSpaceArray& meshes = currentFrame()["meshes"].rNsa();
    // Normals, texture coordinates or a material list with no mesh before them drop the block.
    if (meshes.size() == 0) throw BadBlock();
    return meshes[meshes.size() - 1];
}

void XReader::finishBlock(int blockKind, const std::string& name)
{
    try {
        switch (blockKind) {
        case kMesh: finishMesh("vert", "verti"); break;
        case kMeshNormals: finishMesh("norm", "normi"); break;
        case kMeshTextureCoords: finishTextureCoords(); break;
        case kMeshMaterialList: finishMaterialList(); break;
        case kMaterial: finishMaterial(name); break;
        case kFrameTransformMatrix: finishFrameMatrix(); break;
        default: break;
        }
    } catch (BadBlock) {
        // Only the first drop prints now, so a file with many bad blocks gives two lines in all.
        if (droppedBlocks++ == 0) std::cerr << kDropped << "\n";
    }
}

namespace {

// Count at position i, checked to be a whole non-negative int within the numbers.
int countAt(const std::vector<double>& v, size_t i)
{
    int n = 0;
    // Truncates, so 3.7 gives 3; negatives, NaN and values past int, or a missing position, drop
    // the block.
    if (i >= v.size() || !truncToInt(v[i], n) || n < 0) throw BadBlock();
    return n;
}

void needNumbers(const std::vector<double>& v, int64_t count)
{
    if (int64_t(v.size()) < count) throw BadBlock();
}

}  // namespace

void XReader::finishMesh(const char* vertKey, const char* faceKey)
{
    varRef mesh = currentMesh();
    const std::vector<double>& v = numbers;
    const int N = countAt(v, 0);
    needNumbers(v, 1 + 3 * int64_t(N));
    // Layout is N, then 3N coordinates, then nind, then per face a corner count and three indices.
    // For N = 2, nind sits at 7, face 0 indices at 9, 10, 11 and face 1 at 13, 14, 15. The corner
    // count itself is skipped.
    const size_t faceCountAt = N < 1 ? 1 : 3 * size_t(N) + 1;
    const int nind = countAt(v, faceCountAt);
    const size_t faceStart = faceCountAt + 2;  // first index of face 0, after its corner count
    needNumbers(v, int64_t(faceCountAt) + 1 + 4 * int64_t(nind));
    for (int f = 0; f < nind; ++f) {
        for (size_t k = 0; k < 3; ++k) {
            int index = -1;
            // All indices are checked before any array is added, so a dropped block leaves the
            // mesh unchanged.
            if (!truncToInt(v[faceStart + 4 * size_t(f) + k], index) || index < 0 || index >= N) throw BadBlock();
        }
    }
    // For normals the same checks run against the normal count.
    float* rows = addArray<float>(mesh, vertKey, tFloat, 3, N);
    for (size_t i = 0; i < 3 * size_t(N); ++i) rows[i] = toFloat(v[1 + i]);
    TRACE(nind);
    int* faces = addArray<int>(mesh, faceKey, tInt, 3, nind);
    for (int f = 0; f < nind; ++f)
        for (size_t k = 0; k < 3; ++k) faces[3 * size_t(f) + k] = int(v[faceStart + 4 * size_t(f) + k]);
}

void XReader::finishTextureCoords()
{
    varRef mesh = currentMesh();
    const int T = countAt(numbers, 0);
    // Layout is T, then two coordinates per row.
    needNumbers(numbers, 1 + 2 * int64_t(T));
    float* rows = addArray<float>(mesh, "text", tFloat, 2, T);
    for (size_t i = 0; i < 2 * size_t(T); ++i) rows[i] = toFloat(numbers[1 + i]);
}

void XReader::finishMaterialList()
{
    varRef mesh = currentMesh();
    int materials = 0;
    // The material count may be any int; the face count must not be negative.
    if (numbers.empty() || !truncToInt(numbers[0], materials)) throw BadBlock();
    const int F = countAt(numbers, 1);
    needNumbers(numbers, 2 + int64_t(F));
    mesh.add("numberOfMaterials", materials);
    int* indices = addArray<int>(mesh, "texi", tInt, 1, F);
    for (int j = 0; j < F; ++j) {
        int index = 0;
        // Indices outside the int range are stored as -1 instead of dropping the block.
        if (!truncToInt(numbers[2 + size_t(j)], index)) index = -1;
        indices[j] = index;
    }
}

void XReader::finishMaterial(const std::string& name)
{
    needNumbers(numbers, 11);
    varRef& frame = currentFrame();
    // Materials go to the current frame, not to a mesh.
    if (!frame.exists("material")) frame.add("material", cNameSpaceArray());
    TRACE(1);
    varRef material = newNameSpace();
    material.add("name", name);
    float* prop = addArray<float>(material, "matprop", tFloat, 11, 1);
    for (size_t i = 0; i < 11; ++i) prop[i] = toFloat(numbers[i]);
    frame["material"].rNsa().push_back(material);
}

void XReader::finishFrameMatrix()
{
    needNumbers(numbers, 16);
    // The 16 numbers are stored in reading order.
    float* pnt = addArray<float>(currentFrame(), "ftm", tFloat, 16, 1);
    for (size_t i = 0; i < 16; ++i) {
        pnt[i] = toFloat(numbers[i]);
        TRACE(pnt[i]);
    }
}
