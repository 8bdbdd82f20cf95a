#include "gl_ui_glyphs.h"

#include <GL/glut.h>

#include <utility>
#include <vector>

#include "gpu_util_gl.h"

namespace nv {

namespace {

// Glyph c is drawn in cell (c % 16, c / 16) with its raster position kOrigin
// pixels in from the cell's lower left corner.
constexpr int kCell = 32;
constexpr int kColumns = 16;
constexpr int kImageWidth = GlyphBitmaps::kImageWidth;
constexpr int kImageHeight = GlyphBitmaps::kImageHeight;
constexpr int kOrigin = 8;
static_assert(kImageWidth == kCell * kColumns && kImageHeight == kCell * (kGlyphCount / kColumns));

int cellX(int c)
{
    return (c % kColumns) * kCell;
}

int cellY(int c)
{
    return (c / kColumns) * kCell;
}

// Saves what the capture changes outside the attribute stacks.
struct SavedBindings {
    GLint framebuffer = 0;
    GLint program = 0;

    SavedBindings()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    }
    ~SavedBindings()
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
        glUseProgram(static_cast<GLuint>(program));
    }
};

// Plain fixed-function pixel drawing into the bound framebuffer: nothing
// between a bitmap's set bits and the colour buffer.
void plainPixelState()
{
    const GLenum off[] = {GL_BLEND,     GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST,
                          GL_LIGHTING,  GL_FOG,        GL_TEXTURE_1D,   GL_TEXTURE_2D,   GL_TEXTURE_3D,
                          GL_TEXTURE_RECTANGLE_ARB,    GL_TEXTURE_CUBE_MAP, GL_COLOR_LOGIC_OP, GL_CLIP_PLANE0,
                          GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5};
    for (GLenum cap : off) glDisable(cap);
    glUseProgram(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, kImageWidth, kImageHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kImageWidth, 0, kImageHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Red channel of every glyph drawn in its cell, rows bottom-up; empty when
// the offscreen framebuffer could not be made.
std::vector<unsigned char> drawGlyphCells()
{
    std::vector<unsigned char> pixels;
    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kImageWidth, kImageHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffersEXT(1, &framebuffer);
    if (framebuffer != 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target, 0);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        for (int c = 0; c < kGlyphCount; ++c) {
            glRasterPos2i(cellX(c) + kOrigin, cellY(c) + kOrigin);
            glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, c);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        pixels.assign(static_cast<size_t>(kImageWidth) * kImageHeight, 0);
        glReadPixels(0, 0, kImageWidth, kImageHeight, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
        glDeleteFramebuffersEXT(1, &framebuffer);
    }
    glDeleteTextures(1, &target);
    return pixels;
}

// The box of set pixels of glyph c; false when they reach its cell's edge
// (the cell would have cut the glyph).
bool findBox(const std::vector<unsigned char>& mask, int c, GlyphBox& box)
{
    int x0 = kCell, y0 = kCell, x1 = -1, y1 = -1;
    for (int y = 0; y < kCell; ++y) {
        const unsigned char* row = &mask[static_cast<size_t>(cellY(c) + y) * kImageWidth + cellX(c)];
        for (int x = 0; x < kCell; ++x) {
            if (!row[x]) continue;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            if (y > y1) y1 = y;
        }
    }
    box = GlyphBox{};
    if (x1 < 0) return true;
    if (x0 == 0 || y0 == 0 || x1 == kCell - 1 || y1 == kCell - 1) return false;
    box.x = x0 - kOrigin;
    box.y = y0 - kOrigin;
    box.w = x1 - x0 + 1;
    box.h = y1 - y0 + 1;
    box.cellX = cellX(c) + x0;
    box.cellY = cellY(c) + y0;
    return true;
}

}  // namespace

bool captureHelvetica12(GlyphBitmaps& glyphs)
{
    glyphs.tried = true;
    const SavedBindings saved;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    plainPixelState();

    std::vector<unsigned char> mask = drawGlyphCells();
    bool usable = !mask.empty();
    for (unsigned char& m : mask) m = m >= 128 ? 255 : 0;
    for (int c = 0; usable && c < kGlyphCount; ++c) usable = findBox(mask, c, glyphs.boxes[c]);
    // Every printable glyph but the blank sets pixels.
    for (int c = 33; usable && c < 127; ++c) usable = glyphs.boxes[c].w > 0;
    if (usable) {
        glyphs.lineBottom = 0;
        glyphs.lineTop = 0;
        for (const GlyphBox& g : glyphs.boxes) {
            if (g.w == 0) continue;
            if (g.y < glyphs.lineBottom) glyphs.lineBottom = g.y;
            if (g.y + g.h > glyphs.lineTop) glyphs.lineTop = g.y + g.h;
        }
        glyphs.image = std::move(mask);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    return glyphs.ready();
}

}  // namespace nv
