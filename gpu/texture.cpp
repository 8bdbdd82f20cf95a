/*
 * Creates GL textures whose names sit in the Handle table, maps a format code to a format,
 * internal format and filter, and defines storage with no data. Codes 2, 3, 6 and 7 pick their
 * variant by whether the driver's 3-D texture limit exceeds 512. Allocate falls back to core float
 * formats when the driver refuses the NV ones. Each subclass fixes one code, and newTextureOfCode
 * builds the one for a code.
 */
#include "gpu_source_names.h"
#include "gpu_util_texture.h"
#include "handle_table.h"

namespace {

// Queries the driver on every call; true only above 512.
bool driverIsBig()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    return size > 512;
}

// Codes whose format depends on the driver's 3-D texture limit.
bool asksDriver(int code)
{
    return code == 2 || code == 3 || code == 6 || code == 7;
}

}  // namespace

// Unknown codes, 11 among them, return false and leave out unchanged.
bool textureFormatOf(int code, bool big, TextureFormat& out)
{
    const GLenum linear = GL_LINEAR, nearest = GL_NEAREST;
    switch (code) {
    case 1: out = {GL_RED, GL_FLOAT_R16_NV, linear}; return true;
    case 2:
        out = big ? TextureFormat{GL_LUMINANCE, GL_LUMINANCE32F_ARB, linear}
                  : TextureFormat{GL_RED, GL_FLOAT_R32_NV, nearest};
        return true;
    case 3:
        out = big ? TextureFormat{GL_LUMINANCE, GL_LUMINANCE32F_ARB, nearest}
                  : TextureFormat{GL_RED, GL_FLOAT_R32_NV, nearest};
        return true;
    case 4: out = {GL_RGBA, GL_RGBA16F_ARB, linear}; return true;
    case 5: out = {GL_RGBA, GL_RGBA16F_ARB, nearest}; return true;
    // Code 6 with a big driver gives RGBA, GL_RGBA32F_ARB and linear filtering; with a small one
    // GL_FLOAT_RGBA32_NV and nearest.
    case 6: out = {GL_RGBA, big ? GLenum(GL_RGBA32F_ARB) : GLenum(GL_FLOAT_RGBA32_NV), big ? linear : nearest}; return true;
    case 7: out = {GL_RGBA, big ? GLenum(GL_RGBA32F_ARB) : GLenum(GL_FLOAT_RGBA32_NV), nearest}; return true;
    case 8: out = {GL_LUMINANCE, GL_LUMINANCE16, linear}; return true;
    case 9: out = {GL_LUMINANCE, GL_LUMINANCE16, nearest}; return true;
    case 10: out = {GL_LUMINANCE, GL_LUMINANCE8, linear}; return true;
    case 12: out = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA16F_ARB, linear}; return true;
    case 13: out = {GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, linear}; return true;
    case 14: out = {GL_LUMINANCE_ALPHA, GL_LUMINANCE16_ALPHA16, linear}; return true;
    case 15: out = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA32F_ARB, linear}; return true;
    default: return false;
    }
}

// Only these three NV formats have a core equivalent; 0 means no retry.
GLenum coreFloatFormatFor(GLenum nvFormat)
{
    switch (nvFormat) {
    case GL_FLOAT_R16_NV: return GL_R16F;
    case GL_FLOAT_R32_NV: return GL_R32F;
    case GL_FLOAT_RGBA32_NV: return GL_RGBA32F;
    default: return 0;
    }
}

Texture::Texture()
{
    // The handle is allocated first and then holds the GL name as an int.
    handle = Handle::alloc();
    GLuint name = 0;
    glGenTextures(1, &name);
    Handle::set(handle, static_cast<int>(name));
}

Texture::~Texture()
{
    const GLuint name = glName();
    // Name 0 is never passed to the driver; the handle is freed either way.
    if (name != 0) glDeleteTextures(1, &name);
    Handle::free(handle);
}

GLuint Texture::glName() const
{
    return static_cast<GLuint>(*Handle::get(handle));
}

void Texture::define(int w, int h, int code)
{
    width = w;
    height = h;
    TextureFormat f;
    // asksDriver is tested first, so the driver is queried only for codes 2, 3, 6 and 7.
    textureFormatOf(code, asksDriver(code) && driverIsBig(), f);
    format = f.format;
    internalFormat = f.internalFormat;
    filter = f.filter;
    Allocate();
}

void Texture::Allocate()
{
    // The texture is bound before its parameters are set, since those act on the bound texture.
    glBindTexture(target, glName());
    checkGLError(kGpuHeaderName, 802);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    // Null data defines storage only; contents stay undefined until written.
    glTexImage2D(target, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_FLOAT, nullptr);
    // Drivers without NV_float_buffer refuse its formats: take the core float one.
    const GLenum core = coreFloatFormatFor(internalFormat);
    // glGetError is read only when a fallback exists, clearing the flag; otherwise the error stays
    // for the check below. A refused GL_FLOAT_R32_NV is retried as GL_R32F.
    if (core != 0 && glGetError() != GL_NO_ERROR) {
        internalFormat = core;
        glTexImage2D(target, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_FLOAT, nullptr);
    }
    checkGLError(kGpuHeaderName, 808);
}

// Each class's constructor defines and allocates with its fixed code.
#define VOLMESH_TEXTURE_CLASS(Name, code)                     \
    Name::Name(int w, int h) { define(w, h, code); }         \
    Name::~Name() = default;
VOLMESH_TEXTURE_CLASS(Texture1x16, 1)
VOLMESH_TEXTURE_CLASS(Texture1x32, 2)
VOLMESH_TEXTURE_CLASS(Texture1x32n, 3)
VOLMESH_TEXTURE_CLASS(Texture4x16, 4)
VOLMESH_TEXTURE_CLASS(Texture4x16n, 5)
VOLMESH_TEXTURE_CLASS(Texture4x32, 6)
VOLMESH_TEXTURE_CLASS(Texture4x32n, 7)
VOLMESH_TEXTURE_CLASS(Texture_u1x16, 8)
VOLMESH_TEXTURE_CLASS(Texture_u1x16n, 9)
VOLMESH_TEXTURE_CLASS(Texture_u1x8, 10)
VOLMESH_TEXTURE_CLASS(Texture2x16, 12)
VOLMESH_TEXTURE_CLASS(Texture_u2x8, 13)
VOLMESH_TEXTURE_CLASS(Texture_u2x16, 14)
VOLMESH_TEXTURE_CLASS(Texture2x32, 15)
#undef VOLMESH_TEXTURE_CLASS

Texture* newTextureOfCode(int code, int w, int h)
{
    // Same codes as textureFormatOf; any other gives nullptr.
    switch (code) {
    case 1: return new Texture1x16(w, h);
    case 2: return new Texture1x32(w, h);
    case 3: return new Texture1x32n(w, h);
    case 4: return new Texture4x16(w, h);
    case 5: return new Texture4x16n(w, h);
    case 6: return new Texture4x32(w, h);
    case 7: return new Texture4x32n(w, h);
    case 8: return new Texture_u1x16(w, h);
    case 9: return new Texture_u1x16n(w, h);
    case 10: return new Texture_u1x8(w, h);
    case 12: return new Texture2x16(w, h);
    case 13: return new Texture_u2x8(w, h);
    case 14: return new Texture_u2x16(w, h);
    case 15: return new Texture2x32(w, h);
    default: return nullptr;
    }
}
