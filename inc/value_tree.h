// The value tree: dynamically typed, reference-counted values that carry every
// record between the parts of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Imath/half.h>

using half = Imath::half;

// Type codes.
enum varTypeCode : unsigned {
    tEmpty = 0,
    tChar = 1,
    tUchar = 2,
    tShort = 3,
    tUshort = 4,
    tInt = 5,
    tUint = 6,
    tHalf = 7,
    tFloat = 8,
    tDouble = 9,
    tString = 10,
    tNameSpace = 11,
    tArray = 12,
    tNameSpaceArray = 13,
};

constexpr int kTypeTableSize = 16;
extern const char* const varTypeEnumNames[kTypeTableSize];  // "tEmpty" ...
extern const char* const varTypeNames[kTypeTableSize];      // "empty", "char" ...
extern const char* const varAccessorNames[kTypeTableSize];  // "empty", "rChar()" ...
extern const int varElemSize[kTypeTableSize];               // bytes per element

// Shared buffer for formatted error texts (256 characters with the zero).
extern char errorBuffer[256];
// Formats fmt with name into errorBuffer (truncated to fit) and throws it.
[[noreturn]] void throwError(const char* fmt, const char* name);

// Zero-filled block whose address is a multiple of 32; null on exhaustion.
char* alignedAlloc(int n);
// The same block left as it comes, for a caller that writes all of it first.
char* alignedAllocUncleared(int n);
void alignedFree(char* p);

class BIO;
class cNameSpace;
class cArray;
class cNameSpaceArray;
class varitype;

// Payload type of each code, for the typed accessors.
template <class T> struct varTypeOf;
template <> struct varTypeOf<char> { static constexpr unsigned code = tChar; };
template <> struct varTypeOf<unsigned char> { static constexpr unsigned code = tUchar; };
template <> struct varTypeOf<short> { static constexpr unsigned code = tShort; };
template <> struct varTypeOf<unsigned short> { static constexpr unsigned code = tUshort; };
template <> struct varTypeOf<int> { static constexpr unsigned code = tInt; };
template <> struct varTypeOf<unsigned int> { static constexpr unsigned code = tUint; };
template <> struct varTypeOf<half> { static constexpr unsigned code = tHalf; };
template <> struct varTypeOf<float> { static constexpr unsigned code = tFloat; };
template <> struct varTypeOf<double> { static constexpr unsigned code = tDouble; };
template <> struct varTypeOf<std::string> { static constexpr unsigned code = tString; };
template <> struct varTypeOf<cNameSpace> { static constexpr unsigned code = tNameSpace; };
template <> struct varTypeOf<cArray> { static constexpr unsigned code = tArray; };
template <> struct varTypeOf<cNameSpaceArray> { static constexpr unsigned code = tNameSpaceArray; };

extern const char* const kTypeError;  // "varitype::getv() type error!"

struct varHolder {
    int count;
    varitype* value;
};

// Handle to a shared value; null holder means unset.
class varRef {
public:
    varRef() : holder_(nullptr) {}
    varRef(const varRef& other);
    explicit varRef(varitype* value);
    ~varRef() { release(); }
    varRef& operator=(const varRef& other);

    // New holder with a fresh default value of `type`; tEmpty and codes above 13 change nothing.
    void create(unsigned type);

    bool isSet() const { return holder_ != nullptr; }
    // Type code of the value; tEmpty for an unset handle.
    unsigned type() const;
    varitype* value() const { return holder_ ? holder_->value : nullptr; }
    int useCount() const { return holder_ ? holder_->count : 0; }

    char& rChar() const { return get<char>(); }
    unsigned char& rUchar() const { return get<unsigned char>(); }
    short& rShort() const { return get<short>(); }
    unsigned short& rUshort() const { return get<unsigned short>(); }
    int& rInt() const { return get<int>(); }
    unsigned int& rUint() const { return get<unsigned int>(); }
    half& rHalf() const { return get<half>(); }
    float& rFloat() const { return get<float>(); }
    double& rDouble() const { return get<double>(); }
    std::string& rString() const { return get<std::string>(); }
    cNameSpace& rNs() const { return get<cNameSpace>(); }
    cArray& rCa() const { return get<cArray>(); }
    cNameSpaceArray& rNsa() const { return get<cNameSpaceArray>(); }

    template <class T> T& get() const;

    // Tree operations.
    varRef& operator[](const char* key) const;
    varRef& operator[](const std::string& key) const { return (*this)[key.c_str()]; }
    varRef& operator[](int index) const;
    void add(const char* key, const cNameSpace& v, bool mustBeNew = true) const;
    void add(const char* key, const cNameSpaceArray& v, bool mustBeNew = true) const;
    void add(const char* key, const cArray& v, bool mustBeNew = true) const;
    void add(const char* key, const std::string& v, bool mustBeNew = true) const;
    void add(const char* key, const char* v, bool mustBeNew = true) const { add(key, std::string(v), mustBeNew); }
    void add(const char* key, int v, bool mustBeNew = true) const;
    void add(const char* key, float v, bool mustBeNew = true) const;
    void add(const char* key, double v, bool mustBeNew = true) const;
    bool exists(const char* key) const;
    bool find(const char* key, varRef& out) const;
    void remove(const char* key, bool mustExist = true) const;
    void copyFrom(const varRef& other) const;

    uint64_t calcStoreSize() const;
    void write(BIO& io) const;
    void read(BIO& io);
    void dump(const std::string& prefix) const;  // on standard output
    void dump(const std::string& prefix, std::ostream& os) const;

private:
    void release();
    cNameSpace& nsForLookup() const;
    cNameSpace& nsForAdd() const;

    varHolder* holder_;
};

// Entry of a namespace: declared type and value handle.
struct nsEntry {
    int declaredType = tEmpty;
    varRef value;
};

// Byte-wise key order, shorter first on a tie.
struct keyLess {
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};

class cNameSpace {
public:
    using Map = std::map<std::string, nsEntry, keyLess>;

    cNameSpace() = default;
    cNameSpace(const cNameSpace& other) = default;  // shares entry handles
    // Shares other's entry handles; other may live inside this namespace.
    cNameSpace& operator=(const cNameSpace& other)
    {
        Map held(other.map_);
        map_.swap(held);
        return *this;
    }
    ~cNameSpace() = default;

    void clear() { map_.clear(); }
    void add(const char* key, const cNameSpaceArray& v, bool mustBeNew);
    void add(const char* key, const cArray& v, bool mustBeNew);
    void add(const char* key, const std::string& v, bool mustBeNew);
    void add(const char* key, float v, bool mustBeNew);
    void add(const char* key, int v, bool mustBeNew);
    void add(const char* key, double v, bool mustBeNew);
    void add(const char* key, const cNameSpace& v, bool mustBeNew);
    void addType(const char* key, int type);
    varRef& operator[](const char* key);
    bool has(const char* key) const { return map_.count(key) != 0; }
    void copyFrom(const cNameSpace& other);
    void merge(const cNameSpace& other);

    uint64_t calcStoreSize() const;
    void write(BIO& io) const;
    void read(BIO& io);
    void dump(const std::string& prefix) const;  // on standard output
    void dump(const std::string& prefix, std::ostream& os) const;

    Map& entries() { return map_; }
    const Map& entries() const { return map_; }
    size_t size() const { return map_.size(); }

private:
    friend class varRef;
    friend struct BlockReader;
    // Inserts key with a value from make() unless present (then throws when mustBeNew).
    template <class Make> void addWith(const char* key, int declaredType, bool mustBeNew, Make make);

    Map map_;
};

class cNameSpaceArray {
public:
    cNameSpaceArray() = default;
    cNameSpaceArray(const cNameSpaceArray& other) = default;  // shares element handles
    // Shares other's element handles; other may live inside one of our elements.
    cNameSpaceArray& operator=(const cNameSpaceArray& other)
    {
        std::vector<varRef> held(other.items_);
        items_.swap(held);
        return *this;
    }
    ~cNameSpaceArray() = default;

    void copyFrom(const cNameSpaceArray& other);
    void assign(const cNameSpace& prototype, int n);

    int size() const { return static_cast<int>(items_.size()); }
    varRef& operator[](int i) { return items_[static_cast<size_t>(i)]; }
    const varRef& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    void push_back(const varRef& r) { items_.push_back(r); }
    void clear() { items_.clear(); }
    void reserve(int n) { items_.reserve(static_cast<size_t>(n)); }
    std::vector<varRef>& items() { return items_; }
    const std::vector<varRef>& items() const { return items_; }

    uint64_t calcStoreSize() const;
    void write(BIO& io) const;
    void read(BIO& io);
    void dump(const std::string& prefix) const;  // on standard output
    void dump(const std::string& prefix, std::ostream& os) const;

private:
    friend struct BlockReader;
    std::vector<varRef> items_;
};

class cArray {
public:
    int width = 1;
    int height = 1;
    int depth = 1;
    int elemType = tEmpty;
    char* data = nullptr;

    cArray() = default;
    cArray(int elemType, int width, int height, int depth);
    cArray(const cArray& other);
    cArray& operator=(const cArray& other);
    ~cArray() { alignedFree(data); }

    void create(int elemType, int width, int height, int depth);
    // The same with the samples not cleared: the caller writes every byte.
    void createUncleared(int elemType, int width, int height, int depth);
    void zero();
    char* at(int x, int y, int z) const;
    int byteSize() const;  // 0 for a shape outside the data model
    int elemSize() const;
    // Byte size of a shape, or -1 when negative or beyond a signed 32-bit number.
    static int64_t shapeBytes(int elemType, int width, int height, int depth);
    template <class T> T* ptr() const { return reinterpret_cast<T*>(data); }

    uint64_t calcStoreSize() const;
    void write(BIO& io) const;
    void read(BIO& io);

private:
    friend struct BlockReader;
    void reshape(int elemType, int width, int height, int depth);  // frees the samples
    void allocate();
};

// The value: a type code and a heap payload of that type.
class varitype {
public:
    unsigned type = tEmpty;
    void* data = nullptr;

    varitype() = default;
    explicit varitype(const cNameSpace& ns);
    explicit varitype(const cNameSpaceArray& a);
    explicit varitype(const cArray& a);
    explicit varitype(const std::string& s);
    varitype(const varitype& other);
    varitype& operator=(const varitype& other);
    ~varitype() { clear(); }

    // A new value of a scalar type holding v.
    template <class T> static varitype* scalar(T v)
    {
        std::unique_ptr<varitype> r(new varitype);
        r->data = new T(v);
        r->type = varTypeOf<T>::code;
        return r.release();
    }
    // A fresh default value of `type` (null for tEmpty and codes above 13).
    static varitype* makeDefault(unsigned type);

    void clear();
    template <class T> T& getv()
    {
        if (type != varTypeOf<T>::code) throw kTypeError;
        return *static_cast<T*>(data);
    }
    uint64_t calcStoreSize() const;

private:
    void copyPayload(const varitype& other);
};

template <class T> T& varRef::get() const
{
    if (!holder_) throw kTypeError;
    return holder_->value->getv<T>();
}

// Blocks the reader takes nested within each other (namespaces, arrays and
// lists each count one): a series file nests 7 deep, a mesh tree 4, and 2
// more for each frame around its meshes. Every level widens the prefix of
// every line the text dump prints below it.
constexpr int kMaxBlockDepth = 32;

// Text fields of the block format: 4-byte length counting the zero, then the bytes.
void writeCString(BIO& io, const std::string& text);
void readString(BIO& io, std::string& text);
void readStringSwapped(BIO& io, std::string& text);

std::ostream& operator<<(std::ostream& os, const varitype& v);
std::ostream& operator<<(std::ostream& os, const cArray& a);
std::ostream& operator<<(std::ostream& os, const varRef& r);
