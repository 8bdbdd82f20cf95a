// Builds small 3DS files chunk by chunk for the import tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace build3ds {

inline std::string u16(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }
inline std::string u32(uint32_t v) { return u16(uint16_t(v & 0xffff)) + u16(uint16_t(v >> 16)); }
inline std::string f32(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return u32(b);
}

// One chunk: id, total length including the 6-byte header, body.
inline std::string chunk(uint16_t id, const std::string& body) { return u16(id) + u32(uint32_t(body.size() + 6)) + body; }

struct Object {
    std::string name;
    std::vector<float> points;         // x, y, z per point
    std::vector<uint16_t> faces;       // a, b, c per face
    std::vector<float> matrix;         // 12 values (4 rows of 3) or empty
};

inline std::string object(const Object& o)
{
    std::string points = u16(uint16_t(o.points.size() / 3));
    for (float f : o.points) points += f32(f);
    std::string faces = u16(uint16_t(o.faces.size() / 3));
    for (size_t i = 0; i < o.faces.size(); i += 3) faces += u16(o.faces[i]) + u16(o.faces[i + 1]) + u16(o.faces[i + 2]) + u16(0);
    std::string mesh = chunk(0x4110, points);
    if (!o.matrix.empty()) {
        std::string m;
        for (float f : o.matrix) m += f32(f);
        mesh += chunk(0x4160, m);
    }
    mesh += chunk(0x4120, faces);
    return chunk(0x4000, o.name + std::string(1, '\0') + chunk(0x4100, mesh));
}

// A whole file: version chunk and an editor chunk holding the objects.
inline std::string file(const std::vector<Object>& objects, const std::string& extraEditorChunks = "")
{
    std::string editor = chunk(0x3d3e, u32(3)) + extraEditorChunks;
    for (const Object& o : objects) editor += object(o);
    return chunk(0x4d4d, chunk(0x0002, u32(3)) + chunk(0x3d3d, editor));
}

}  // namespace build3ds
