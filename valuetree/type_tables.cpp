#include "value_tree.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <sys/mman.h>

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
// 8 bytes above the raw address when new[] aligns to 8 or more.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= sizeof(char*), "alignedAlloc needs 8-byte new[]");

namespace {
// Big blocks (volumes, mesh arrays) are filled right after allocation: asking
// for huge pages first saves most of the page faults of that first touch.
void adviseHugePages(char* block, size_t size)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (size < 2 * kHuge) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
}  // namespace

char* alignedAlloc(int n)
{
    if (n < 0) return nullptr;
    const size_t rawSize = static_cast<size_t>(n) + 36;
    char* raw = new (std::nothrow) char[rawSize];
    if (!raw) return nullptr;
    adviseHugePages(raw, rawSize);
    std::memset(raw, 0, rawSize);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 36) & ~uintptr_t(31);
    char* result = reinterpret_cast<char*>(aligned);
    std::memcpy(result - sizeof(char*), &raw, sizeof(char*));
    return result;
}

void alignedFree(char* p)
{
    if (!p) return;
    char* raw;
    std::memcpy(&raw, p - sizeof(char*), sizeof(char*));
    delete[] raw;
}
