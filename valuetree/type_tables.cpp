#include "value_tree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const varTypeEnumNames[kTypeTableSize] = {
    "tEmpty", "tChar",   "tUchar",  "tShort",     "tUshort",    "tInt",   "tUint",           "tHalf",
    "tFloat", "tDouble", "tString", "tNameSpace", "tArray",     "tNameSpaceArray", "", ""};

const char* const varTypeNames[kTypeTableSize] = {
    "empty", "char",   "unsigned char", "short",      "unsigned short", "int", "unsigned int", "half",
    "float", "double", "string",        "cNameSpace", "cArray",         "cNameSpaceArray", "", ""};

const char* const varAccessorNames[kTypeTableSize] = {
    "empty",    "rChar()",   "rUchar()",  "rShort()", "rUshort()", "rInt()", "rUint()", "rHalf()",
    "rFloat()", "rDouble()", "rString()", "rNs()",    "rCa()",     "rNsa()", "",        ""};

const int varElemSize[kTypeTableSize] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 0, 0, 0, 0, 0, 0};

const char* const kTypeError = "varitype::getv() type error!";

char errorBuffer[256];

void throwError(const char* fmt, const char* name)
{
    std::snprintf(errorBuffer, sizeof errorBuffer, fmt, name);
    throw static_cast<const char*>(errorBuffer);
}

// The raw address is kept in the word below the result, which lies at least
// 8 bytes above the raw address when calloc aligns to 8 or more.
static_assert(alignof(std::max_align_t) >= sizeof(char*), "alignedAlloc needs 8-byte calloc");

namespace {
// The 32-byte aligned block inside raw (n + 36 bytes from calloc or malloc),
// with raw kept in the word below it; null for null.
char* alignInside(char* raw)
{
    if (!raw) return nullptr;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 36) & ~uintptr_t(31);
    char* result = reinterpret_cast<char*>(aligned);
    std::memcpy(result - sizeof(char*), &raw, sizeof(char*));
    return result;
}
}  // namespace

char* alignedAlloc(int n)
{
    if (n < 0) return nullptr;
    // calloc hands big blocks out as fresh zero pages: they are cleared where
    // they are first written (by whichever thread fills them), not here.
    return alignInside(static_cast<char*>(std::calloc(static_cast<size_t>(n) + 36, 1)));
}

char* alignedAllocUncleared(int n)
{
    if (n < 0) return nullptr;
    return alignInside(static_cast<char*>(std::malloc(static_cast<size_t>(n) + 36)));
}

void alignedFree(char* p)
{
    if (!p) return;
    char* raw;
    std::memcpy(&raw, p - sizeof(char*), sizeof(char*));
    std::free(raw);
}
