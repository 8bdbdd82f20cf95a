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

// A whole scene as modelling programs write it: scale, ambient light, a
// material, a light, a camera, meshes with texture coordinates, point flags,
// face materials and smoothing groups, and a keyframer section.
inline std::string richScene(const std::string& extraObjects, uint16_t magic = 0x4d4d)
{
    const std::string colour = chunk(0x0010, f32(0.2f) + f32(0.3f) + f32(0.4f));
    const std::string material =
        chunk(0xafff, chunk(0xa000, std::string("skin\0", 5)) + chunk(0xa020, chunk(0x0011, "\x10\x20\x30")));
    const std::string light = chunk(0x4000, std::string("lamp\0", 5) +
        chunk(0x4600, f32(1) + f32(2) + f32(3) + chunk(0x4610, f32(0) + f32(0) + f32(0) + f32(20) + f32(40))));
    const std::string camera = chunk(0x4000, std::string("cam\0", 4) + chunk(0x4700, std::string(32, '\0')));
    std::string points = u16(4);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) points += f32(v);
    std::string texels = u16(4);
    for (int i = 0; i < 8; ++i) texels += f32(0.125f * float(i));
    std::string matrix;  // a mirror: lib3ds flips the points of such a mesh
    for (float v : {-1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 5.f, 6.f, 7.f}) matrix += f32(v);
    const std::string faceMaterial = chunk(0x4130, std::string("skin\0", 5) + u16(2) + u16(0) + u16(1));
    const std::string smoothing = chunk(0x4150, u32(1) + u32(2));
    const std::string faces =
        chunk(0x4120, u16(2) + u16(0) + u16(1) + u16(2) + u16(7) + u16(0) + u16(2) + u16(3) + u16(7) +
                          faceMaterial + smoothing);
    const std::string mesh = chunk(0x4000, std::string("body\0", 5) + chunk(0x4010, "") +
        chunk(0x4100, chunk(0x4110, points) + chunk(0x4111, u16(4) + u16(0) + u16(0) + u16(0) + u16(0)) +
                          chunk(0x4140, texels) + chunk(0x4160, matrix) + faces + chunk(0x4165, "\x03")));
    const std::string editor = chunk(0x3d3e, u32(3)) + chunk(0x0100, f32(1)) + chunk(0x2100, colour) + material +
                               light + camera + mesh + extraObjects;
    const std::string node = chunk(0xb002, chunk(0xb030, u16(0)) +
        chunk(0xb010, std::string("body\0", 5) + u16(0) + u16(0) + u16(0xffff)) +
        chunk(0xb013, f32(0) + f32(0) + f32(0)));
    const std::string keyframer =
        chunk(0xb000, chunk(0xb00a, u16(5) + std::string("MAXSCENE\0", 9) + u32(100)) + chunk(0xb008, u32(0) + u32(100)) +
                          chunk(0xb009, u32(0)) + node);
    return chunk(magic, chunk(0x0002, u32(3)) + chunk(0x3d3d, editor) + keyframer);
}

}  // namespace build3ds
