// The binary block form of value trees: sizes, writer and reader.
#include "bio.h"
#include "value_tree.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// A big block filled right away from the stream: asking for huge pages first
// saves most of the page faults of that first touch.
void adviseHugePages(char* block, size_t size)
{
    // Only whole 2 MiB pages inside the block are advised: the start is rounded up, the end down.
    // Example: a 6 MiB block at 0x1000 gives 0x200000..0x600000, i.e. 4 MiB; blocks under 4 MiB
    // are skipped.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (size < 2 * kHuge) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

const char* const kReadError = "Read Error";
const char* const kReadErrorLower = "read error";
const char* const kMustBePnt = "MustBe pnt ";
const char* const kWriteError = "Write Error";

// putText writes size()+1, so the longest text read back has 4094 characters.
constexpr uint32_t kMaxTextLength = 4095;  // length field, zero included
constexpr int64_t kUncheckedRun = 16 << 20;  // array bytes read at once from a stream of unknown length

// Bytes a value takes in the stream. A string takes its 4-byte length, its characters and its
// terminating zero, hence size()+5; scalars take their element size.
uint64_t payloadSize(const varitype* v)
{
    if (!v) return 0;
    switch (v->type) {
    case tString: return static_cast<const std::string*>(v->data)->size() + 5;
    case tNameSpace: return static_cast<const cNameSpace*>(v->data)->calcStoreSize();
    case tArray: return static_cast<const cArray*>(v->data)->calcStoreSize();
    case tNameSpaceArray: return static_cast<const cNameSpaceArray*>(v->data)->calcStoreSize();
    default: return v->type < kTypeTableSize ? uint64_t(varElemSize[v->type]) : 0;
    }
}

template <class T> void put(BIO& io, T value)
{
    io.write(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(BIO& io, const std::string& text)
{
    // The stored length counts the terminating zero, which is written too.
    put<uint32_t>(io, static_cast<uint32_t>(text.size() + 1));
    io.write(text.c_str(), static_cast<int>(text.size() + 1));
}

void reverseBytes(char* p, int n)
{
    std::reverse(p, p + n);
}

inline uint16_t byteSwap(uint16_t w) { return __builtin_bswap16(w); }
inline uint32_t byteSwap(uint32_t w) { return __builtin_bswap32(w); }
inline uint64_t byteSwap(uint64_t w) { return __builtin_bswap64(w); }

// Goes through memcpy so unaligned blocks work; bytes must be a whole number of Words.
template <class Word> void swapWords(char* p, int64_t bytes)
{
    for (int64_t at = 0; at < bytes; at += sizeof(Word)) {
        Word w;
        std::memcpy(&w, p + at, sizeof w);
        w = byteSwap(w);
        std::memcpy(p + at, &w, sizeof w);
    }
}

// Reverses every element of a block in place.
void swapElements(char* p, int64_t bytes, int elemSize)
{
    // One-byte elements, like any other size, are left as they are.
    switch (elemSize) {
    case 2: swapWords<uint16_t>(p, bytes); break;
    case 4: swapWords<uint32_t>(p, bytes); break;
    case 8: swapWords<uint64_t>(p, bytes); break;
    default: break;
    }
}

}  // namespace

// ---- sizes ---------------------------------------------------------------

uint64_t varitype::calcStoreSize() const
{
    return payloadSize(this);
}

uint64_t varRef::calcStoreSize() const
{
    return payloadSize(value());
}

uint64_t cNameSpace::calcStoreSize() const
{
    // 16 = 8-byte size field + 4-byte tag + 4-byte count. Each entry adds key.size() + 9 (4-byte
    // length, key, zero, 4-byte type) plus its payload.
    uint64_t size = 16;
    for (const auto& [key, entry] : map_) size += key.size() + 9 + payloadSize(entry.value.value());
    return size;
}

uint64_t cNameSpaceArray::calcStoreSize() const
{
    // 8 = tag + count, then each element's full namespace block.
    uint64_t size = 8;
    for (const varRef& item : items_) size += item.rNs().calcStoreSize();
    return size;
}

uint64_t cArray::calcStoreSize() const
{
    // 20 covers the five int32 header words.
    return uint64_t(byteSize()) + 20;
}

// ---- writer --------------------------------------------------------------

void writeCString(BIO& io, const std::string& text)
{
    putText(io, text);
}

void varRef::write(BIO& io) const
{
    const varitype* v = value();
    // Only a reference that holds a value can be written.
    if (!v || !v->data) throw kMustBePnt;
    rNs().write(io);
}

void cNameSpace::write(BIO& io) const
{
    // The size written includes this field itself.
    put<uint64_t>(io, calcStoreSize());
    put<uint32_t>(io, tNameSpace);
    put<int32_t>(io, static_cast<int32_t>(map_.size()));
    for (const auto& [key, entry] : map_) {
        putText(io, key);
        put<int32_t>(io, entry.declaredType);
    }
    // All keys and types come first, then the payloads in the same map order; the reader iterates
    // its own map to read payloads, so both sides depend on that order.
    for (const auto& [key, entry] : map_) {
        const unsigned declared = static_cast<unsigned>(entry.declaredType);
        // Out-of-range types write no payload; the reader's default case likewise reads none, so
        // the stream stays aligned.
        if (declared == tEmpty || declared > tNameSpaceArray) {
            std::cout << "error" << std::endl;
            continue;
        }
        const varitype* v = entry.value.value();
        // The value must match the declared type.
        if (!v || v->type != declared) throw kTypeError;
        switch (declared) {
        case tString: putText(io, *static_cast<const std::string*>(v->data)); break;
        case tNameSpace: static_cast<const cNameSpace*>(v->data)->write(io); break;
        case tArray: static_cast<const cArray*>(v->data)->write(io); break;
        case tNameSpaceArray: static_cast<const cNameSpaceArray*>(v->data)->write(io); break;
        // Scalars go out as raw bytes in host order; the reader detects the other order from the
        // block tags.
        default: io.write(static_cast<const char*>(v->data), varElemSize[declared]); break;
        }
    }
    // A stream that can tell (a file that did not open, a full disk) must not
    // let a lost block pass as written.
    if (!io.good()) throw kWriteError;
}

void cArray::write(BIO& io) const
{
    // Field order: tag, width, height, depth, elemType; the reader's shape[0..3] follows it.
    const int32_t header[5] = {tArray, width, height, depth, elemType};
    io.write(reinterpret_cast<const char*>(header), sizeof header);
    const int n = byteSize();
    if (n <= 0) return;
    if (data) {
        io.write(data, n);
        return;
    }
    // A block that could not be allocated is written as the zeros it stands
    // for, so the stream stays in step with the header.
    static const char zeros[4096] = {};
    // Example: n = 10000 writes 4096, 4096 and 1808 zero bytes.
    for (int left = n; left > 0; left -= static_cast<int>(sizeof zeros))
        io.write(zeros, std::min(left, static_cast<int>(sizeof zeros)));
}

void cNameSpaceArray::write(BIO& io) const
{
    put<uint32_t>(io, tNameSpaceArray);
    put<int32_t>(io, static_cast<int32_t>(items_.size()));
    for (const varRef& item : items_) item.rNs().write(io);
}

// ---- reader --------------------------------------------------------------

// Reads blocks from a stream, checking every transfer and bounding what a
// hostile stream can make it allocate or nest.
struct BlockReader {
    BIO& io;
    int depth = 0;

    // Every transfer is checked, so a short read throws rather than leaving partial data.
    void raw(char* p, int n)
    {
        io.read(p, n);
        if (!io.good()) throw kReadError;
    }
    template <class T> T get(bool swapped)
    {
        T v{};
        raw(reinterpret_cast<char*>(&v), sizeof v);
        if (swapped) reverseBytes(reinterpret_cast<char*>(&v), sizeof v);
        return v;
    }
    // Reads a tag word; sets swapped when it is in the other byte order. A tag
    // cut short by the end of the data fails like a wrong tag, so each block
    // kind reports it with its own text.
    bool tag(uint32_t want, bool& swapped)
    {
        uint32_t t = 0;
        io.read(reinterpret_cast<char*>(&t), 4);
        if (!io.good()) return false;
        if (t == want) {
            swapped = false;
            return true;
        }
        reverseBytes(reinterpret_cast<char*>(&t), 4);
        swapped = t == want;
        return swapped;
    }
    // Rejects a count whose minimal encoding cannot fit in what is left.
    void checkCount(int64_t count, int64_t minBytesEach)
    {
        // remaining() is -1 for streams of unknown length, which skips the check. Example: 1000
        // entries at 8 bytes each with 4000 bytes left gives 1000 > 500, so the read is rejected.
        const int64_t left = io.remaining();
        if (left >= 0 && count > left / minBytesEach) throw kReadError;
    }
    void text(std::string& out, bool swapped)
    {
        const uint32_t length = get<uint32_t>(swapped);
        out.clear();
        // The length counts the zero, so 0 cannot occur from putText and gives an empty string.
        // strnlen stops at the first zero, which also copes with a missing terminator.
        if (length == 0) return;
        if (length > kMaxTextLength) throw kReadError;
        char buffer[kMaxTextLength];
        raw(buffer, static_cast<int>(length));
        out.assign(buffer, strnlen(buffer, length));
    }

    struct Nest {
        BlockReader& r;
        explicit Nest(BlockReader& reader) : r(reader)
        {
            // A throwing constructor never reaches the destructor, so the increment is undone here
            // by hand.
            if (++r.depth > kMaxBlockDepth) {
                --r.depth;
                throw kReadError;
            }
        }
        ~Nest() { --r.depth; }
    };

    void nameSpace(cNameSpace& ns)
    {
        Nest nest(*this);
        ns.clear();
        // Read unswapped because the byte order is only known from the tag that follows.
        get<uint64_t>(false);  // block size, not used
        bool swapped = false;
        if (!tag(tNameSpace, swapped)) throw kReadError;
        const int32_t count = get<int32_t>(swapped);
        // A minimal entry is 8 bytes (empty key plus type); a negative count skips the loop.
        if (count > 0) checkCount(count, 8);
        std::string key;
        for (int32_t i = 0; i < count; ++i) {
            text(key, swapped);
            const int32_t declared = get<int32_t>(swapped);
            ns.addType(key.c_str(), declared);
        }
        // Payloads follow in map order, the order the writer used.
        for (auto& [name, entry] : ns.map_) payload(entry, swapped);
    }

    void payload(nsEntry& entry, bool swapped)
    {
        const unsigned declared = static_cast<unsigned>(entry.declaredType);
        switch (declared) {
        case tChar: entry.value = varRef(varitype::scalar(get<char>(swapped))); break;
        case tUchar: entry.value = varRef(varitype::scalar(get<unsigned char>(swapped))); break;
        case tShort: entry.value = varRef(varitype::scalar(get<short>(swapped))); break;
        case tUshort: entry.value = varRef(varitype::scalar(get<unsigned short>(swapped))); break;
        case tHalf: {
            half h;
            h.setBits(get<unsigned short>(swapped));
            entry.value = varRef(varitype::scalar(h));
            break;
        }
        case tInt: entry.value = varRef(varitype::scalar(get<int>(swapped))); break;
        case tUint: entry.value = varRef(varitype::scalar(get<unsigned int>(swapped))); break;
        case tFloat: entry.value = varRef(varitype::scalar(get<float>(swapped))); break;
        case tDouble: entry.value = varRef(varitype::scalar(get<double>(swapped))); break;
        case tString: {
            std::string s;
            text(s, swapped);
            entry.value = varRef(new varitype(s));
            break;
        }
        case tNameSpace:
            entry.value.create(tNameSpace);
            nameSpace(entry.value.rNs());
            break;
        case tArray:
            entry.value.create(tArray);
            array(entry.value.rCa());
            break;
        case tNameSpaceArray: {
            cNameSpaceArray items;
            nameSpaceArray(items);
            entry.value = varRef(new varitype(items));
            break;
        }
        default: std::cout << "error" << std::endl; break;
        }
    }

    void array(cArray& a)
    {
        Nest nest(*this);
        // Leaves the array with no block and a valid shape until the read succeeds.
        a.create(tEmpty, 1, 1, 1);  // no block and a consistent shape if the read fails
        bool swapped = false;
        if (!tag(tArray, swapped)) throw kReadError;
        int32_t shape[4];
        for (int32_t& v : shape) v = get<int32_t>(swapped);
        const int64_t bytes = cArray::shapeBytes(shape[3], shape[0], shape[1], shape[2]);
        // shapeBytes already rejects negative extents and sizes over INT_MAX; the type must also
        // index the tables.
        if (bytes < 0 || shape[3] < 0 || shape[3] >= kTypeTableSize) throw kReadError;
        const int64_t left = io.remaining();
        if (left >= 0 && bytes > left) throw kReadError;
        char* block = nullptr;
        if (bytes > 0) {
            // On a stream of known length the size is already checked against what is left, so one
            // run is enough; only unknown lengths over 16 MiB grow step by step.
            block = left >= 0 || bytes <= kUncheckedRun ? readRun(bytes) : readGrowing(bytes);
            if (swapped) swapElements(block, bytes, varElemSize[shape[3]]);
        }
        a.width = shape[0];
        a.height = shape[1];
        a.depth = shape[2];
        a.elemType = shape[3];
        // The shape and block are set only once the whole payload has arrived.
        a.data = block;
    }

    // One raw run straight into the array's block.
    char* readRun(int64_t bytes)
    {
        // The block is freed again if the read fails, so a throw leaves no allocation behind.
        char* block = alignedAlloc(static_cast<int>(bytes));
        if (!block) throw kReadError;
        adviseHugePages(block, static_cast<size_t>(bytes));
        try {
            raw(block, static_cast<int>(bytes));
        } catch (...) {
            alignedFree(block);
            throw;
        }
        return block;
    }

    // For streams of unknown length: memory grows with the bytes that really
    // arrive, so a forged header cannot make the reader claim gigabytes.
    char* readGrowing(int64_t bytes)
    {
        std::vector<char> buffer;
        for (int64_t done = 0; done < bytes;) {
            // Example: 40 MiB arrives in 16, 16 and 8 MiB steps, and the buffer grows only after
            // each earlier step succeeded; at the end the data is copied once into an aligned
            // block.
            const int64_t step = std::min<int64_t>(bytes - done, kUncheckedRun);
            buffer.resize(static_cast<size_t>(done + step));
            raw(buffer.data() + done, static_cast<int>(step));
            done += step;
        }
        char* block = alignedAlloc(static_cast<int>(bytes));
        if (!block) throw kReadError;
        std::memcpy(block, buffer.data(), static_cast<size_t>(bytes));
        return block;
    }

    void nameSpaceArray(cNameSpaceArray& items)
    {
        Nest nest(*this);
        items.clear();
        bool swapped = false;
        if (!tag(tNameSpaceArray, swapped)) throw kReadErrorLower;
        const int32_t count = get<int32_t>(swapped);
        // 16 bytes is the smallest namespace block: size, tag and count.
        if (count > 0) checkCount(count, 16);
        for (int32_t i = 0; i < count; ++i) {
            varRef element;
            element.create(tNameSpace);
            items.push_back(element);
            nameSpace(element.rNs());
        }
    }
};

void readString(BIO& io, std::string& text)
{
    // Each public entry builds a fresh reader, so the nesting depth starts at zero.
    BlockReader{io}.text(text, false);
}

void readStringSwapped(BIO& io, std::string& text)
{
    BlockReader{io}.text(text, true);
}

void varRef::read(BIO& io)
{
    create(tNameSpace);
    rNs().read(io);
}

void cNameSpace::read(BIO& io)
{
    BlockReader{io}.nameSpace(*this);
}

void cArray::read(BIO& io)
{
    BlockReader{io}.array(*this);
}

void cNameSpaceArray::read(BIO& io)
{
    BlockReader{io}.nameSpaceArray(*this);
}
