/*
 * Writes a PNG file without an image library: writePng checks the pixel buffer, writes the
 * signature, then three chunks in order: IHDR with the size, IDAT with the pixel rows, IEND empty.
 * The helpers share one scheme: put32 appends big-endian words, chunk frames each payload with its
 * length, type and CRC, and zlibStored wraps the filtered rows in a zlib stream without
 * compressing them. The CRC table is filled on the first call to crc32 and reused after that.
 */
#include "png_write.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0)
{
    // Built once: entry i is the CRC-32 of the single byte i, so the loop below handles one byte
    // per lookup.
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // The running value is inverted on entry and on exit, so a chained call that passes the
    // previous result continues the same checksum.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<unsigned char>& out, uint32_t v)
{
    // Most significant byte first, as PNG lengths, sizes and CRCs require.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void chunk(std::ofstream& file, const char type[4], const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> out;
    put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC skips the 4-byte length and covers only the type and the data.
    put32(out, crc32(out.data() + 4, out.size() - 4));
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw)
{
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t pos = 0;
    // A do-while so that empty input still emits one final block of length 0. Stored blocks carry
    // at most 65535 bytes: 70000 raw bytes become a block of 65535 marked not-last, then one of
    // 4465 marked last.
    do {
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The block length goes in low byte first, followed by its one's complement.
        z.push_back(static_cast<unsigned char>(n & 0xFF));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n & 0xFF));
        z.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 of the uncompressed bytes closes the zlib stream, written big-endian.
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

}  // namespace

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgbBottomUp)
{
    // The buffer must hold at least w*h*3 bytes; extra bytes are ignored.
    if (w <= 0 || h <= 0 || rgbBottomUp.size() < static_cast<size_t>(w) * h * 3) return false;
    const std::filesystem::path where(path);
    std::error_code ignored;
    // A failure to create the folder is ignored here and shows up when the open below fails.
    if (where.has_parent_path()) std::filesystem::create_directories(where.parent_path(), ignored);
    std::ofstream file(path, std::ios::binary);
    if (!file) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.write(reinterpret_cast<const char*>(signature), 8);

    std::vector<unsigned char> header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    chunk(file, "IHDR", header);

    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((row + 1) * static_cast<size_t>(h));
    // The rows are read from the last one back to the first, turning bottom-up rows into PNG's
    // top-down order. For w=2, h=2 each row is 6 bytes plus a filter byte, so raw holds 14 bytes.
    for (int y = h - 1; y >= 0; --y) {
        raw.push_back(0);  // no filter
        const unsigned char* src = rgbBottomUp.data() + row * static_cast<size_t>(y);
        raw.insert(raw.end(), src, src + row);
    }
    chunk(file, "IDAT", zlibStored(raw));
    chunk(file, "IEND", {});
    // Reports the stream state after every write, so a failed write anywhere returns false.
    return static_cast<bool>(file);
}
