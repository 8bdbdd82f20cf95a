// GLUT's Helvetica 12 glyphs as its bitmap drawing sets them, read back once:
// each glyph a box of set pixels placed relative to the raster position it
// is drawn at.
#pragma once

#include <cstddef>
#include <vector>

namespace nv {

constexpr int kGlyphCount = 128;

struct GlyphBox {
    int x, y, w, h;          // relative to the raster position; w 0: no pixel set
    int cellX, cellY;        // the box's lower left corner in the glyph image
};

struct GlyphBitmaps {
    static constexpr int kImageWidth = 512;
    static constexpr int kImageHeight = 256;

    bool tried = false;
    GlyphBox boxes[kGlyphCount] = {};
    int lineBottom = 0, lineTop = 0;     // lowest and highest set row of any glyph, + 1 for the top
    std::vector<unsigned char> image;  // kImageWidth x kImageHeight, rows bottom-up, 255 where set

    bool ready() const { return !image.empty(); }
    unsigned char at(const GlyphBox& g, int x, int y) const
    {
        return image[static_cast<std::size_t>(g.cellY + y) * kImageWidth + g.cellX + x];
    }
};

// Draws glyphs 0..127 with glutBitmapCharacter into an offscreen framebuffer
// and reads them back. GL state is left as found. False, with no image, when
// the read-back shows no usable glyphs.
bool captureHelvetica12(GlyphBitmaps& glyphs);

}  // namespace nv
