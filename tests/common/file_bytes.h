// A file's bytes read and written whole, and little-endian words in them.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <initializer_list>
#include <iterator>
#include <string>

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a file stores on disk (its holes left out, at most its size); 0 when
// it cannot be seen.
inline uint64_t storedBytes(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return std::min<uint64_t>(uint64_t(st.st_size), uint64_t(st.st_blocks) * 512);
}

// The bytes before and after a value of `hole` bytes that the file does not store.
inline void writeWithHole(const std::string& path, const std::string& before, uint64_t hole, const std::string& after)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << before;
        out.seekp(std::streamoff(before.size() + hole));
        out << after;
        if (!out.flush()) throw std::runtime_error("cannot write " + path);
    }
    std::filesystem::resize_file(path, before.size() + hole + after.size());
}

// The bytes of these values (each 0 to 255), for streams written by hand.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The bytes of a 16- or 32-bit number, little-endian, for files written by hand.
inline std::string le16Bytes(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
inline std::string le32Bytes(uint32_t v) { return le16Bytes(uint16_t(v & 0xFFFF)) + le16Bytes(uint16_t(v >> 16)); }

// A little-endian 16- or 32-bit number at `at` of the bytes, read, and a
// 32-bit one written.
inline uint16_t le16(const std::string& b, size_t at)
{
    return uint16_t(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

inline uint32_t le32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (size_t k = 4; k-- > 0;) v = (v << 8) | static_cast<uint8_t>(b[at + k]);
    return v;
}

inline void putLe32(std::string& b, size_t at, uint32_t v)
{
    for (size_t k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
