/*
 * Rebuilds a 3DS byte string as a minimal chunk tree: a main chunk holding one editor chunk whose
 * objects each carry one triangle chunk with at most a point array, a face array and a matrix.
 * clean3ds walks the top-level chunks and then the editor items through children, and hands each
 * object to cleanObject. cleanObject splits the object's triangle chunks into separately named
 * objects through cleanTriangles. Every length is checked against its parent before bytes are
 * read, and clean is assigned only after the whole tree has passed.
 */
#include "clean_3ds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

enum : uint16_t {
    kMain = 0x4d4d,
    kLibrary = 0x3daa,  // material library
    kProject = 0xc23d,
    kEditor = 0x3d3d,
    kObject = 0x4000,
    kTriangles = 0x4100,
    kPoints = 0x4110,
    kFaces = 0x4120,
    kMatrix = 0x4160,
};

constexpr size_t kHeader = 6;
constexpr size_t kMaxName = 63;  // lib3ds keeps names in 64 bytes

// Little-endian reads; the caller must make sure that at + 1 (or at + 3 for dword) lies inside b.
uint16_t word(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
uint32_t dword(const std::string& b, size_t at) { return uint32_t(word(b, at)) | uint32_t(word(b, at + 2)) << 16; }

struct Chunk {
    uint16_t id;
    size_t body;  // first byte after the header
    size_t end;
};

// The chunks between begin and end; false when one does not fit.
bool children(const std::string& b, size_t begin, size_t end, std::vector<Chunk>& out)
{
    out.clear();
    for (size_t at = begin; at < end;) {
        // A header needs 6 bytes, and a length below 6 or reaching past end means the chunk does
        // not fit: with at = 0 and end = 20, a length of 30 fails.
        if (end - at < kHeader) return false;
        const uint32_t length = dword(b, at + 2);
        if (length < kHeader || length > end - at) return false;
        out.push_back(Chunk{word(b, at), at + kHeader, at + length});
        at += length;
    }
    return true;
}

// Writes a 6-byte header, the id and then the total length including the header, both
// little-endian; a 12-byte body gives a length of 18.
std::string chunk(uint16_t id, const std::string& body)
{
    const uint32_t length = uint32_t(body.size() + kHeader);
    std::string out{char(id & 0xff), char(id >> 8), char(length & 0xff), char(length >> 8 & 0xff),
                    char(length >> 16 & 0xff), char(length >> 24)};
    return out + body;
}

// One N_TRI_OBJECT: its points, faces (without their sub-chunks) and matrix.
bool cleanTriangles(const std::string& b, const Chunk& tri, std::string& out)
{
    std::vector<Chunk> parts;
    if (!children(b, tri.body, tri.end, parts)) return false;
    const Chunk* points = nullptr;
    const Chunk* faces = nullptr;
    const Chunk* matrix = nullptr;
    for (const Chunk& c : parts) {
        const Chunk** slot = c.id == kPoints ? &points : c.id == kFaces ? &faces : c.id == kMatrix ? &matrix : nullptr;
        if (!slot) continue;
        // Each of the three arrays may appear only once, and a second one rejects the object
        // rather than replacing the first.
        if (*slot) return false;
        *slot = &c;
    }
    std::string body;
    uint32_t pointCount = 0;
    if (points) {
        if (points->end - points->body < 2) return false;
        pointCount = word(b, points->body);
        // Each point is three 4-byte floats after the 2-byte count, so 5 points need 62 bytes; any
        // bytes of the chunk after the array are dropped.
        const size_t bytes = 2 + size_t(pointCount) * 12;
        if (points->end - points->body < bytes) return false;
        body += chunk(kPoints, b.substr(points->body, bytes));
    }
    if (faces) {
        if (faces->end - faces->body < 2) return false;
        const uint32_t faceCount = word(b, faces->body);
        // Each face takes 8 bytes, three 2-byte indices and one more word; only the array is
        // copied, and the face chunk's sub-chunks after it are dropped.
        const size_t bytes = 2 + size_t(faceCount) * 8;
        if (faces->end - faces->body < bytes) return false;
        // Without a point chunk pointCount is 0, so any face at all fails this check.
        for (uint32_t f = 0; f < faceCount; ++f)
            for (size_t k = 0; k < 3; ++k)
                if (word(b, faces->body + 2 + 8 * size_t(f) + 2 * k) >= pointCount) return false;
        body += chunk(kFaces, b.substr(faces->body, bytes));
    }
    if (matrix) {
        // Exactly 48 bytes are copied; a shorter body rejects the object.
        if (matrix->end - matrix->body < 48) return false;
        body += chunk(kMatrix, b.substr(matrix->body, 48));
    }
    out += chunk(kTriangles, body);
    return true;
}

// Names of the clean copy: the object's index in fixed-width digits.
constexpr size_t kIndexDigits = 10;

std::string indexName(size_t index)
{
    std::string digits(kIndexDigits, '0');
    // Fills the digits from the right: index 42 gives "0000000042", and index 0 stays all zeros.
    for (size_t i = kIndexDigits; i-- > 0 && index > 0; index /= 10) digits[i] = char('0' + index % 10);
    return digits;
}

// One NAMED_OBJECT: each of its triangle objects becomes an object of its own,
// named by its index in names; other objects are dropped.
bool cleanObject(const std::string& b, const Chunk& object, std::string& out, std::vector<std::string>& names)
{
    // The name must end in a zero byte within its first 64 bytes and within the chunk body, which
    // allows at most 63 characters; otherwise the object is rejected.
    const size_t limit = std::min(object.end - object.body, kMaxName + 1);
    const void* zero = std::memchr(b.data() + object.body, 0, limit);
    if (!zero) return false;
    // nameEnd lies just past the terminator, and the sub-chunks start there.
    const size_t nameEnd = size_t(static_cast<const char*>(zero) - b.data()) + 1;
    std::vector<Chunk> parts;
    if (!children(b, nameEnd, object.end, parts)) return false;
    for (const Chunk& c : parts) {
        if (c.id != kTriangles) continue;
        std::string triangles;
        if (!cleanTriangles(b, c, triangles)) return false;
        // names.size() before the push_back is the new object's index, so names[i] belongs to
        // object i; an object without triangle chunks adds nothing.
        out += chunk(kObject, indexName(names.size()) + '\0' + triangles);
        // The original name, without its terminator.
        names.push_back(b.substr(object.body, nameEnd - 1 - object.body));
    }
    return true;
}

}  // namespace

bool clean3ds(const std::string& b, std::string& clean, std::vector<std::string>& names)
{
    names.clear();
    if (b.size() < kHeader) return false;
    const uint16_t magic = word(b, 0);
    const uint32_t length = dword(b, 2);
    if (length < kHeader || length > b.size()) return false;
    std::vector<Chunk> sections;
    // An editor chunk at the top is taken as the only section; main, library and project chunks
    // are split into their children, and only their editor sections are used.
    if (magic == kEditor) sections.push_back(Chunk{kEditor, kHeader, length});
    else if (magic != kMain && magic != kLibrary && magic != kProject) return false;
    else if (!children(b, kHeader, length, sections)) return false;
    std::string editor;
    for (const Chunk& section : sections) {
        if (section.id != kEditor) continue;
        std::vector<Chunk> items;
        if (!children(b, section.body, section.end, items)) return false;
        for (const Chunk& item : items)
            if (item.id == kObject && !cleanObject(b, item, editor, names)) return false;
    }
    // Even with no objects, the result is a main chunk holding an empty editor chunk.
    clean = chunk(kMain, chunk(kEditor, editor));
    return true;
}
