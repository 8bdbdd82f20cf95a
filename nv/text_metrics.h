// Text measuring over a table of glyph widths (one entry per byte value):
// line widths, block sizes and caret positions of the widget toolkit.
#pragma once

namespace nv {

struct GlyphWidths {
    int width[256];
};

// 2 + the widths of the first line (up to the first newline or the end).
int firstLineWidth(const GlyphWidths& glyphs, const char* text);
// 2 + the widest line's width; nbLines := 1 + the number of newlines.
int textBlockSize(const GlyphWidths& glyphs, const char* text, int& nbLines);
// Index in the first line of the character under offset x from its left edge.
int charIndexAtOffset(const GlyphWidths& glyphs, const char* text, int x);
// Offset of a caret standing before character n of the first line.
int caretOffsetBefore(const GlyphWidths& glyphs, const char* text, int n);

}  // namespace nv
