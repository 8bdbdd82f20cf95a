// Hand-built value-tree block bytes for the block tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds block bytes field by field in a chosen byte order.
class Bytes {
public:
    // Little-endian unless bigEndian is set. Every number goes through num, so one Bytes object
    // writes a whole block in one byte order.
    explicit Bytes(bool bigEndian = false) : big_(bigEndian) {}
    Bytes& u8(uint8_t v) { return raw(&v, 1); }
    Bytes& u16(uint16_t v) { return num(v); }
    Bytes& u32(uint32_t v) { return num(v); }
    Bytes& u64(uint64_t v) { return num(v); }
    Bytes& f32(float v)
    {
        // Copying the float's bits keeps its exact pattern, which num then orders like an integer
        // of the same size.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return num(bits);
    }
    Bytes& f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return num(bits);
    }
    Bytes& text(const std::string& s)
    {
        // The length counts the terminating zero, and the zero is written too: text("a") gives a
        // length of 2, then 'a' and 0.
        u32(static_cast<uint32_t>(s.size() + 1));
        raw(s.c_str(), s.size() + 1);
        return *this;
    }
    Bytes& key(const std::string& s, uint32_t type) { return text(s).u32(type); }
    Bytes& add(const std::vector<uint8_t>& more)
    {
        out.insert(out.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> out;

private:
    template <class T> Bytes& num(T v)
    {
        uint8_t b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) {
            // In little-endian order, byte i takes bits 8*i and up. In big-endian order it counts
            // down from the top byte. So u16(0x3c00) gives 00 3c or 3c 00.
            const size_t shift = 8 * (big_ ? sizeof(T) - 1 - i : i);
            b[i] = static_cast<uint8_t>(uint64_t(v) >> shift);
        }
        return raw(b, sizeof(T));
    }
    Bytes& raw(const void* p, size_t n)
    {
        const auto* c = static_cast<const uint8_t*>(p);
        out.insert(out.end(), c, c + n);
        return *this;
    }
    bool big_;
};
