// Where the end of a text that a narrow line edit shows begins, measured with
// GLUT's own glyph widths.
#pragma once

#include <GL/glut.h>

#include <string>

// The first character of the longest end of text whose Helvetica 12 glyphs
// fit in a text rect `width` pixels wide, with its two pixels for the caret.
inline size_t fittingEndStart(const std::string& text, int width)
{
    size_t first = text.size();
    for (int used = 2; first > 0; --first) {
        used += glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, text[first - 1]);
        if (used > width) break;
    }
    return first;
}
