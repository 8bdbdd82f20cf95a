/*
 * cArray owns one aligned block holding elemSize × width × height × depth bytes, with x varying
 * fastest, then y, then z. shapeBytes checks a shape: it returns -1 for negative extents or a size
 * over INT_MAX, and 0 for an unknown element type or a zero extent. byteSize turns -1 into 0, so
 * an invalid shape simply gets no block (data stays null). reshape frees the old block and records
 * the new shape without allocating; create, the constructors and assignment then call allocate,
 * while createUncleared uses the uncleared allocator.
 */
#include "value_tree.h"

#include <climits>
#include <cstring>

int64_t cArray::shapeBytes(int elemType, int width, int height, int depth)
{
    if (width < 0 || height < 0 || depth < 0) return -1;
    const int64_t elem = (elemType >= 0 && elemType < kTypeTableSize) ? varElemSize[elemType] : 0;
    if (elem == 0 || width == 0 || height == 0 || depth == 0) return 0;
    int64_t bytes = elem;
    // Checks after every multiplication, so the 64-bit product never gets far past INT_MAX.
    // Example: 4-byte elements at 65536×65536 reach 2^34 after the height and return -1.
    for (const int64_t extent : {int64_t(width), int64_t(height), int64_t(depth)}) {
        bytes *= extent;
        if (bytes > INT_MAX) return -1;
    }
    return bytes;
}

cArray::cArray(int elemType_, int width_, int height_, int depth_)
    : width(width_), height(height_), depth(depth_), elemType(elemType_)
{
    allocate();
}

cArray::cArray(const cArray& other)
    : width(other.width), height(other.height), depth(other.depth), elemType(other.elemType)
{
    allocate();
    if (data && other.data) std::memcpy(data, other.data, static_cast<size_t>(byteSize()));
}

cArray& cArray::operator=(const cArray& other)
{
    if (&other == this) return *this;
    // The old block is freed before the new one is allocated; if the new shape is invalid, data is
    // left null.
    alignedFree(data);
    data = nullptr;
    width = other.width;
    height = other.height;
    depth = other.depth;
    elemType = other.elemType;
    allocate();
    if (data && other.data) std::memcpy(data, other.data, static_cast<size_t>(byteSize()));
    return *this;
}

void cArray::create(int elemType_, int width_, int height_, int depth_)
{
    reshape(elemType_, width_, height_, depth_);
    allocate();
}

void cArray::createUncleared(int elemType_, int width_, int height_, int depth_)
{
    reshape(elemType_, width_, height_, depth_);
    const int n = byteSize();
    data = n > 0 ? alignedAllocUncleared(n) : nullptr;
}

void cArray::reshape(int elemType_, int width_, int height_, int depth_)
{
    alignedFree(data);
    data = nullptr;
    width = width_;
    height = height_;
    depth = depth_;
    elemType = elemType_;
}

void cArray::allocate()
{
    const int n = byteSize();
    data = n > 0 ? alignedAlloc(n) : nullptr;
}

void cArray::zero()
{
    if (data) std::memset(data, 0, static_cast<size_t>(byteSize()));
}

int cArray::elemSize() const
{
    return (elemType >= 0 && elemType < kTypeTableSize) ? varElemSize[elemType] : 0;
}

int cArray::byteSize() const
{
    const int64_t n = shapeBytes(elemType, width, height, depth);
    return n < 0 ? 0 : static_cast<int>(n);
}

char* cArray::at(int x, int y, int z) const
{
    if (!data) return nullptr;
    // Computed in 64 bits, so large offsets do not overflow int; the caller must keep x, y and z
    // inside the shape.
    const int64_t offset = ((int64_t(z) * height + y) * width + x) * elemSize();
    return data + offset;
}
