/*
 * Measures text over a per-byte width table, reading a null text as empty. Line widths add a
 * 2-pixel margin, while offsets and caret positions count from a 1-pixel left edge. All functions
 * except textBlockSize stop at the first newline.
 */
#include "text_metrics.h"

namespace nv {

namespace {

int glyph(const GlyphWidths& glyphs, char c)
{
    // Bytes are read unsigned, so values of 128 and above index the table's upper half instead of
    // going negative.
    return glyphs.width[static_cast<unsigned char>(c)];
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

int firstLineWidth(const GlyphWidths& glyphs, const char* text)
{
    int w = 2;
    for (const char* p = orEmpty(text); *p && *p != '\n'; ++p) w += glyph(glyphs, *p);
    return w;
}

int textBlockSize(const GlyphWidths& glyphs, const char* text, int& nbLines)
{
    nbLines = 1;
    int widest = 0;
    int line = 0;
    for (const char* p = orEmpty(text); *p; ++p) {
        if (*p == '\n') {
            ++nbLines;
            line = 0;
        } else {
            line += glyph(glyphs, *p);
            if (line > widest) widest = line;
        }
    }
    // Empty text gives a width of 2 and one line.
    return 2 + widest;
}

int charIndexAtOffset(const GlyphWidths& glyphs, const char* text, int x)
{
    const char* line = orEmpty(text);
    if (x <= 0) return 0;
    // Returns the first character whose right edge passes x, or the line's length. With widths of
    // 6, x 7 gives 1 (edges 7, 13) and x 6 gives 0.
    int edge = 1;
    int i = 0;
    for (; line[i] && line[i] != '\n'; ++i) {
        edge += glyph(glyphs, line[i]);
        if (edge > x) return i;
    }
    return i;
}

int caretOffsetBefore(const GlyphWidths& glyphs, const char* text, int n)
{
    const char* line = orEmpty(text);
    // n of 0 or less gives the left edge, 1. With widths of 6, n 2 on "abc" gives 13, and n 5 on
    // "ab" gives 14.
    if (n <= 0) return 1;
    int offset = 1;
    int i = 0;
    for (; i < n && line[i] && line[i] != '\n'; ++i) offset += glyph(glyphs, line[i]);
    // Past the end of the line the caret stands one pixel further right.
    return i < n ? offset + 1 : offset;
}

}  // namespace nv
