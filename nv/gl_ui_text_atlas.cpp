/*
 * Caches composed text runs in one alpha texture. find hashes a run's bytes and returns the stored
 * run on a match; otherwise it composes the glyph bitmaps into a CPU copy of the pixels and
 * records the run. Runs pack left to right on shelves one line high. Composing widens a dirty row
 * range, which uploadNewPixels sends with one glTexSubImage2D. create must come first, since find
 * returns null without a texture, and clear empties the slots, keys and pixels together.
 */
#include "gl_ui_text_atlas.h"

#include <algorithm>
#include <cstring>

#include "gpu_util_gl.h"

namespace nv {

namespace {

std::uint32_t hashBytes(const unsigned char* bytes, int n)
{
    // 32-bit FNV-1a; an n of 0 returns the offset basis.
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

}  // namespace

void TextAtlas::create()
{
    if (texture != 0) return;
    // A keyLength of -1 marks an empty slot. The key bytes are reserved up front, and find never
    // lets them grow past kKeyBytes.
    slots_.assign(kSlots, Slot{0, 0, -1, TextRun{}});
    keys_.reserve(kKeyBytes);
    pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
    GLint bound = 0;
    // The caller's 2D texture binding is read here and restored after setup.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kWidth, kHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    texture = name;
    clear();
}

void TextAtlas::clear()
{
    for (Slot& s : slots_) s.keyLength = -1;
    keys_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    used_ = 0;
    shelfX_ = 0;
    shelfY_ = 0;
    // Rows are uploaded whole: the first run of each row wipes what was there.
    dirtyFrom_ = kHeight;
    dirtyTo_ = 0;
}

const TextRun* TextAtlas::find(const GlyphBitmaps& glyphs, const GlyphWidths& widths, const unsigned char* bytes,
                               int n)
{
    // Runs longer than kMaxRun are never cached; batchLine cuts lines into pieces of at most that
    // size.
    if (texture == 0 || n > kMaxRun) return nullptr;
    const std::uint32_t hash = hashBytes(bytes, n);
    // The mask needs kSlots to be a power of two. Probing is linear and ends at the first empty
    // slot, which the half-full limit below guarantees exists.
    std::size_t i = hash & (kSlots - 1);
    for (; slots_[i].keyLength >= 0; i = (i + 1) & (kSlots - 1)) {
        const Slot& s = slots_[i];
        if (s.hash == hash && s.keyLength == n && std::memcmp(&keys_[s.keyStart], bytes, static_cast<std::size_t>(n)) == 0)
            return &s.run;
    }
    // At most half the slots hold runs, and the key bytes must fit. Hitting either limit, or a
    // failed compose, returns null and leaves the slot empty.
    if (used_ + 1 > kSlots / 2 || keys_.size() + static_cast<std::size_t>(n) > kKeyBytes) return nullptr;
    Slot& slot = slots_[i];
    if (!compose(glyphs, widths, bytes, n, slot.run)) return nullptr;
    slot.hash = hash;
    slot.keyStart = static_cast<std::uint32_t>(keys_.size());
    slot.keyLength = n;
    // The same bytes later hit this slot and reuse its run without composing again.
    keys_.insert(keys_.end(), bytes, bytes + n);
    ++used_;
    return &slot.run;
}

bool TextAtlas::compose(const GlyphBitmaps& glyphs, const GlyphWidths& widths, const unsigned char* bytes, int n,
                        TextRun& run)
{
    int left = 0, right = 0, pen = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        // Bytes from kGlyphCount up neither draw nor move the pen. For a glyph with box x 1, w 5
        // and advance 7, followed by one with x 0 and w 6, the first pass gives left 1, right 13,
        // w 12.
        if (bytes[i] >= kGlyphCount) continue;
        const GlyphBox& g = glyphs.boxes[bytes[i]];
        if (g.w > 0) {
            left = any ? std::min(left, pen + g.x) : pen + g.x;
            right = any ? std::max(right, pen + g.x + g.w) : pen + g.x + g.w;
            any = true;
        }
        pen += widths.width[bytes[i]];
    }
    run = TextRun{0, 0, 0, 0, 0, 0};
    // Text without ink still caches, as an all-zero run, and takes no atlas space.
    if (!any) return true;
    const int w = right - left;
    // Every run is one full line tall, so all shelves share the height h.
    const int h = glyphs.lineTop - glyphs.lineBottom;
    if (w > kWidth) return false;
    if (shelfX_ + w > kWidth) {
        shelfX_ = 0;
        shelfY_ += h;
    }
    if (shelfY_ + h > kHeight) return false;
    run = TextRun{left, glyphs.lineBottom, w, h, shelfX_, shelfY_};
    pen = 0;
    for (int i = 0; i < n; ++i) {
        if (bytes[i] >= kGlyphCount) continue;
        const GlyphBox& g = glyphs.boxes[bytes[i]];
        const int ox = shelfX_ + pen + g.x - left;
        const int oy = shelfY_ + g.y - glyphs.lineBottom;
        for (int y = 0; y < g.h; ++y) {
            unsigned char* row = &pixels_[static_cast<std::size_t>(oy + y) * kWidth + ox];
            // OR merges glyphs whose boxes overlap.
            for (int x = 0; x < g.w; ++x) row[x] |= glyphs.at(g, x, y);
        }
        pen += widths.width[bytes[i]];
    }
    shelfX_ += w;
    dirtyFrom_ = std::min(dirtyFrom_, shelfY_);
    dirtyTo_ = std::max(dirtyTo_, shelfY_ + h);
    return true;
}

void TextAtlas::uploadNewPixels()
{
    if (!hasNewPixels()) return;
    // The pixel store is set to tight single-byte rows matching pixels_ and restored afterwards.
    // The upload goes to whatever texture is bound to GL_TEXTURE_2D, so the atlas must be bound
    // first.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyFrom_, kWidth, dirtyTo_ - dirtyFrom_, GL_ALPHA, GL_UNSIGNED_BYTE,
                    &pixels_[static_cast<std::size_t>(dirtyFrom_) * kWidth]);
    glPopClientAttrib();
    dirtyFrom_ = kHeight;
    dirtyTo_ = 0;
}

}  // namespace nv
