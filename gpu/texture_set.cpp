/*
 * Builds n textures of one format code plus a spare, all w × h, taking the copy program of the GPU
 * context, which must exist first; the destructor deletes them all.
 */
#include <cstddef>

#include "gpu_util_context.h"
#include "gpu_util_texture.h"

TextureSet::TextureSet(int w, int h, int n, int code) : count(n), formatCode(code), width(w), height(h)
{
    if (n < 0) throw "TextureSet: negative texture count";
    GpuContext* context = getGpuContext();
    if (!context) throw "TextureSet: no GPU context";
    program = context->copyProgram;
    setupGpgpuState();
    // Null-filled first, so on a throw the catch deletes what was made and the nulls left cost
    // nothing.
    textures.assign(static_cast<size_t>(n), nullptr);
    try {
        for (Texture*& t : textures) t = newTextureOfCode(code, w, h);
        spare = newTextureOfCode(code, w, h);
    } catch (...) {
        for (Texture* t : textures) delete t;
        throw;
    }
}

TextureSet::~TextureSet()
{
    for (Texture*& t : textures) {
        delete t;
        t = nullptr;
    }
    delete spare;
}
