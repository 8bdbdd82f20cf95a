#include "gl_ui_text.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstring>

#include "gl_ui_batch.h"
#include "gl_ui_painter.h"
#include "gl_ui_shapes.h"

namespace nv {

namespace {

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

// One line of n bytes as text runs of the frame batch from the raster
// position (x, y).
void batchLine(GLUIBatch& batch, int x, int y, const char* s, int n, const float color[4])
{
    if (!rasterPositionValid(batch.window, x, y)) return;
    const GlyphWidths& widths = helvetica12Widths();
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    for (int start = 0; start < n; start += TextAtlas::kMaxRun) {
        const int length = std::min(TextAtlas::kMaxRun, n - start);
        batch.addText(x, y, u + start, length, color);
        for (int i = start; i < start + length; ++i)
            if (u[i] < kGlyphCount) x += widths.width[u[i]];
    }
}

// One line of n bytes through the glyph lists from the raster position (x, y).
void listLine(int x, int y, const char* s, int n)
{
    glRasterPos2i(x, y);
    callGlyphs(s, n);
}

// Unbatched text needs the glyph lists (as the list base); false without them.
bool readyForText(GLUIPainter& p)
{
    if (p.batch.active()) return true;
    if (p.fontListBase == 0) return false;
    glListBase(p.fontListBase);
    return true;
}

// One line of n bytes from the raster position (x, y), batched or not.
void textLine(GLUIPainter& p, int x, int y, const char* s, int n, const float color[4])
{
    if (p.batch.active())
        batchLine(p.batch, x, y, s, n, color);
    else
        listLine(x, y, s, n);
}

void drawCaret(GLUIPainter& p, const Rect& r, const char* text, int caretPos)
{
    if (caretPos == -1) return;
    drawFlatRect(p, Rect{r.x + p.caretOffset(text, caretPos), r.y, 2, r.h}, kBorderColor, kBorderColor);
}

}  // namespace

const GlyphWidths& helvetica12Widths()
{
    static const GlyphWidths widths = readWidths();
    return widths;
}

bool rasterPositionValid(const Rect& window, int x, int y)
{
    return x >= window.x && x <= window.w && y >= window.y && y <= window.h;
}

void drawText(GLUIPainter& p, int x, int y, const char* text, int nbLines, const float color[4])
{
    if (!text || !readyForText(p)) return;
    if (nbLines < 2) {
        textLine(p, x + 1, y + 4, text, static_cast<int>(std::strlen(text)), color);
        return;
    }
    const char* s = text;
    for (int k = 0;; ++k) {
        const int n = lineLength(s);
        textLine(p, x + 1, y + 4 + (nbLines - 1 - k) * kLinePitch, s, n, color);
        if (!s[n]) break;
        s += n + 1;
    }
}

void drawTextWithCaret(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos)
{
    glColor4fv(p.colorTable[kTextColor]);
    drawText(p, r.x, r.y, text, nbLines, p.colorTable[kTextColor]);
    drawCaret(p, r, text, caretPos);
}

void drawTextRunWithCaret(GLUIPainter& p, const Rect& r, const char* text, int length, int caretPos)
{
    glColor4fv(p.colorTable[kTextColor]);
    if (readyForText(p)) textLine(p, r.x + 1, r.y + 4, text, length, p.colorTable[kTextColor]);
    drawCaret(p, r, text, caretPos);
}

void drawHighlightedText(GLUIPainter& p, const Rect& r, const char* text, int nbLines, int caretPos, bool isHover,
                         bool isOn)
{
    if (isHover || isOn) drawFlatRect(p, r, 24 + isHover + 2 * isOn, kBorderColor);
    drawTextWithCaret(p, r, text, nbLines, caretPos);
}

}  // namespace nv
