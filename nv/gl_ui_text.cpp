#include "gl_ui_text.h"

#include <GL/glut.h>

#include "gl_ui_painter.h"
#include "gl_ui_shapes.h"

namespace nv {

namespace {

constexpr int kGlyphCount = 128;

// Calls the glyph lists of n bytes; runs of bytes with a glyph go in one call.
void callGlyphs(const char* s, int n)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (u[i] < kGlyphCount) continue;
        if (i > start) glCallLists(i - start, GL_UNSIGNED_BYTE, u + start);
        start = i + 1;
    }
    if (n > start) glCallLists(n - start, GL_UNSIGNED_BYTE, u + start);
}

int lineLength(const char* s)
{
    int n = 0;
    while (s[n] && s[n] != '\n') ++n;
    return n;
}

GlyphWidths readWidths()
{
    GlyphWidths g{};
    for (int c = 0; c < 256; ++c) g.width[c] = glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, c);
    return g;
}

}  // namespace

const GlyphWidths& helvetica12Widths()
{
    static const GlyphWidths widths = readWidths();
    return widths;
}

void drawText(const GLUIPainter& p, int x, int y, const char* text, int nbLines)
{
    if (!text || p.fontListBase == 0) return;
    glListBase(p.fontListBase);
    if (nbLines < 2) {
        glRasterPos2i(x + 1, y + 4);
        int n = 0;
        while (text[n]) ++n;
        callGlyphs(text, n);
        return;
    }
    const char* line = text;
    for (int k = 0;; ++k) {
        const int n = lineLength(line);
        glRasterPos2i(x + 1, y + 4 + (nbLines - 1 - k) * kLinePitch);
        callGlyphs(line, n);
        if (!line[n]) break;
        line += n + 1;
    }
}

void drawTextWithCaret(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos)
{
    glColor4fv(p.colorTable[kTextColor]);
    drawText(p, r.x, r.y, text, nbLines);
    if (caretPos != -1) drawFlatRect(p, Rect{r.x + p.caretOffset(text, caretPos), r.y, 2, r.h}, kBorderColor, kBorderColor);
}

void drawHighlightedText(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos, bool isHover,
                         bool isOn)
{
    if (isHover || isOn) drawFlatRect(p, r, 24 + isHover + 2 * isOn, kBorderColor);
    drawTextWithCaret(p, r, text, nbLines, caretPos);
}

}  // namespace nv
