// Rectangle textures of fixed size and element format, named by handles of
// the handle table, and sets of equal textures.
#pragma once

#include <vector>

#include "gpu_util_gl.h"

class gpuProgram;

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Defines the storage (contents undefined); the texture stays bound.
    void Allocate();
    // The OpenGL texture name kept in the handle table.
    GLuint glName() const;

    unsigned handle = 0;
    GLenum target = GL_TEXTURE_RECTANGLE_ARB;
    GLenum format = 0;
    GLenum internalFormat = 0;
    GLenum filter = GL_LINEAR;
    int width = 0;
    int height = 0;

protected:
    Texture();
    // Size and the format of `code`, then Allocate().
    void define(int width, int height, int code);
};

#define VOLMESH_TEXTURE_CLASS(Name)   \
    class Name : public Texture {     \
    public:                           \
        Name(int width, int height);  \
        ~Name() override;             \
    };
VOLMESH_TEXTURE_CLASS(Texture1x16)
VOLMESH_TEXTURE_CLASS(Texture1x32)
VOLMESH_TEXTURE_CLASS(Texture1x32n)
VOLMESH_TEXTURE_CLASS(Texture4x16)
VOLMESH_TEXTURE_CLASS(Texture4x16n)
VOLMESH_TEXTURE_CLASS(Texture4x32)
VOLMESH_TEXTURE_CLASS(Texture4x32n)
VOLMESH_TEXTURE_CLASS(Texture_u1x16)
VOLMESH_TEXTURE_CLASS(Texture_u1x16n)
VOLMESH_TEXTURE_CLASS(Texture_u1x8)
VOLMESH_TEXTURE_CLASS(Texture2x16)
VOLMESH_TEXTURE_CLASS(Texture_u2x8)
VOLMESH_TEXTURE_CLASS(Texture_u2x16)
VOLMESH_TEXTURE_CLASS(Texture2x32)
#undef VOLMESH_TEXTURE_CLASS

// Pixel format, stored format and filter of a format code.
struct TextureFormat {
    GLenum format = 0;
    GLenum internalFormat = 0;
    GLenum filter = GL_LINEAR;
};
// `big` is GL_MAX_3D_TEXTURE_SIZE > 512; false for codes without a class.
bool textureFormatOf(int code, bool big, TextureFormat& out);
// The core float format standing in for an NV_float_buffer one, else 0.
GLenum coreFloatFormatFor(GLenum nvFormat);
// A new texture of the code's class, or null for codes without one.
Texture* newTextureOfCode(int code, int width, int height);

class TextureSet {
public:
    // Throws on a negative count.
    TextureSet(int width, int height, int count, int formatCode);
    ~TextureSet();
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;

    gpuProgram* program = nullptr;
    Texture* spare = nullptr;
    std::vector<Texture*> textures;
    int count = 0;
    int formatCode = 0;
    int width = 0;
    int height = 0;
};
