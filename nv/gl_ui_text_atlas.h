// Runs of text as the bitmap font draws them, each composed once from the
// glyph bitmaps into one alpha texture and found again by its bytes: a
// caption costs one quad per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "gl_ui_glyphs.h"
#include "text_metrics.h"

namespace nv {

// One run's image: set pixels within (x, y, w, h) relative to the run's
// raster position, at (atlasX, atlasY) in the texture; w 0: nothing set.
struct TextRun {
    int x, y, w, h;
    int atlasX, atlasY;
};

class TextAtlas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 512;
    // Longest run kept as one image (its image fits the texture's width).
    static constexpr int kMaxRun = 64;

    unsigned texture = 0;

    // Makes the texture and the tables (once, with a current GL context).
    void create();
    // The image of n <= kMaxRun bytes, composed when first asked for; null
    // when it no longer fits (clear and ask again). Bytes from 128 draw
    // nothing and do not advance.
    const TextRun* find(const GlyphBitmaps& glyphs, const GlyphWidths& widths, const unsigned char* bytes, int n);
    // Forgets every run.
    void clear();
    bool hasNewPixels() const { return dirtyFrom_ < dirtyTo_; }
    // Copies the rows composed since the last upload into the texture bound
    // to GL_TEXTURE_2D.
    void uploadNewPixels();

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t keyStart;
        int keyLength;  // -1: empty slot
        TextRun run;
    };
    static constexpr std::size_t kSlots = 4096;  // at most half of them used
    static constexpr std::size_t kKeyBytes = 64 * 1024;

    bool compose(const GlyphBitmaps& glyphs, const GlyphWidths& widths, const unsigned char* bytes, int n,
                 TextRun& run);

    std::vector<Slot> slots_;
    std::vector<unsigned char> keys_;
    std::vector<unsigned char> pixels_;  // kWidth x kHeight, rows bottom-up
    std::size_t used_ = 0;
    int shelfX_ = 0, shelfY_ = 0;
    int dirtyFrom_ = 0, dirtyTo_ = 0;
};

}  // namespace nv
