/*
 * Turns rounded rectangles, frames, flat rectangles, discs and stroked symbols into triangle
 * strips whose texture coordinates carry each point's offset in pixels from the shape's inner
 * part, so one colour function paints the fill, the border and the faded edge. A ShapeDraw made
 * for each shape picks the route. When the painter's frame batch is active it forwards strips and
 * rects there. Otherwise it binds the widget program with the shape's colours and zones for its
 * own lifetime and emits immediate-mode strips. With neither a batch nor a program, shapes draw
 * nothing.
 */
#include "gl_ui_shapes.h"

#include <cmath>

#include "gl_ui_batch.h"
#include "gl_ui_painter.h"
#include "gpu_util_gl.h"

namespace nv {

namespace {

// One shape's strips: into the painter's frame batch, or straight to GL with
// the shape program bound for the shape's lifetime.
class ShapeDraw {
public:
    // On the direct path the uniforms are set once here, so every strip of this shape shares one
    // fill, one border and one pair of zones.
    ShapeDraw(GLUIPainter& p, int fill, int border, float zoneOut, float zoneIn)
        : batch_(p.batch.active() ? &p.batch : nullptr),
          style_{p.colorTable[fill], p.colorTable[border], zoneOut, zoneIn},
          direct_(false)
    {
        // A live batch takes the style with each call instead. Without a linked widget program,
        // direct_ stays false and strips are dropped.
        if (batch_ || p.widgetProgram == 0) return;
        glUseProgram(p.widgetProgram);
        glUniform4fv(p.fillColorLocation, 1, style_.fill);
        glUniform4fv(p.borderColorLocation, 1, style_.border);
        glUniform2f(p.zonesLocation, zoneOut, zoneIn);
        direct_ = true;
    }
    ~ShapeDraw()
    {
        // Unbinds only what the constructor bound, which leaves program 0 current after a direct
        // shape.
        if (direct_) glUseProgram(0);
    }
    ShapeDraw(const ShapeDraw&) = delete;
    ShapeDraw& operator=(const ShapeDraw&) = delete;

    bool batched() const { return batch_ != nullptr; }
    // Batched only: the part r of a rect whose inner box is inner.
    void rect(const Rect& r, const Rect& inner) { batch_->addRect(r, inner, style_); }

    void strip(const StripVertex* v, int n)
    {
        if (batch_) {
            batch_->addStrip(v, n, style_);
            return;
        }
        if (!direct_) return;
        // Each vertex's s, t and u go out as one three-component texture coordinate, which the
        // widget vertex shader hands to the shape colour function.
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < n; ++i) {
            glTexCoord3f(v[i].s, v[i].t, v[i].u);
            glVertex2f(v[i].x, v[i].y);
        }
        glEnd();
    }

private:
    GLUIBatch* batch_;
    ShapeStyle style_;
    bool direct_;
};

// One column of a rounded rectangle from xa to xb over the row edges from
// to to; sa and sb are the horizontal distances at its two edges.
void column(ShapeDraw& d, float xa, float xb, float sa, float sb, const float rows[4], float cy, int from, int to)
{
    // Two vertices per row edge, left then right, zigzag into a strip: rows 0 to 3 give 8 vertices
    // and 6 triangles. t is cy on the outer rows and 0 on the inner ones, so together with s it
    // interpolates to the offset from the inner box.
    StripVertex v[8];
    int n = 0;
    for (int i = from; i <= to; ++i) {
        const float t = (i == 0 || i == 3) ? cy : 0.0f;
        v[n++] = StripVertex{sa, t, 0.0f, xa, rows[i]};
        v[n++] = StripVertex{sb, t, 0.0f, xb, rows[i]};
    }
    d.strip(v, n);
}

void roundedStrips(ShapeDraw& d, const Rect& r, int cx, int cy, bool hollow)
{
    // Batched, a rect whose corners do not overlap is one quad (four for a
    // frame) that finds its distances from the inner box itself.
    if (d.batched() && cx >= 0 && cy >= 0 && 2 * cx <= r.w && 2 * cy <= r.h) {
        const Rect inner{r.x + cx, r.y + cy, r.w - 2 * cx, r.h - 2 * cy};
        if (!hollow) {
            d.rect(r, inner);
            return;
        }
        // With r = {10, 20, 40, 30} and cx = cy = 6 the inner box is {16, 26, 28, 18}. The frame
        // takes the columns {10, 20, 6, 30} and {44, 20, 6, 30}, and the bands {16, 20, 28, 6} and
        // {16, 44, 28, 6} between them.
        d.rect(Rect{r.x, r.y, cx, r.h}, inner);
        d.rect(Rect{r.x + r.w - cx, r.y, cx, r.h}, inner);
        d.rect(Rect{inner.x, r.y, inner.w, cy}, inner);
        d.rect(Rect{inner.x, inner.y + inner.h, inner.w, cy}, inner);
        return;
    }
    // Otherwise, as with overlapping or negative corners, three columns are drawn. The outer two
    // run s from cx at the edge down to 0 at x1 and x2, and the middle one has s at 0 throughout.
    const float x0 = static_cast<float>(r.x);
    const float x1 = static_cast<float>(r.x + cx);
    const float x2 = static_cast<float>(r.x + r.w - cx);
    const float x3 = static_cast<float>(r.x + r.w);
    const float rows[4] = {static_cast<float>(r.y), static_cast<float>(r.y + cy), static_cast<float>(r.y + r.h - cy),
                           static_cast<float>(r.y + r.h)};
    const float fcx = static_cast<float>(cx);
    const float fcy = static_cast<float>(cy);
    column(d, x0, x1, fcx, 0.0f, rows, fcy, 0, 3);
    column(d, x2, x3, 0.0f, fcx, rows, fcy, 0, 3);
    // A frame leaves out the middle column between rows 1 and 2, so only the top and bottom bands
    // between the corner columns are drawn.
    if (hollow) {
        column(d, x1, x2, 0.0f, 0.0f, rows, fcy, 0, 1);
        column(d, x1, x2, 0.0f, 0.0f, rows, fcy, 2, 3);
    } else {
        column(d, x1, x2, 0.0f, 0.0f, rows, fcy, 0, 3);
    }
}

// A straight stroke from a to b of half-width d with round caps of length d:
// the first coordinate runs across it, the second along the caps.
void stroke(ShapeDraw& draw, float ax, float ay, float bx, float by, float d)
{
    const float len = std::hypot(bx - ax, by - ay);
    // A zero-length stroke draws nothing, not even its caps, and never divides by zero.
    if (len <= 0.0f) return;
    const float vx = (bx - ax) / len;
    const float vy = (by - ay) / len;
    // n is the normal scaled to the half-width, and the cap extends each end by d along the
    // stroke. For d = 3 from (0, 0) to (10, 0), the strip spans x from -3 to 13 and y from -3 to
    // 3.
    const float nx = -vy * d;
    const float ny = vx * d;
    const float capX = vx * d;
    const float capY = vy * d;
    // Four rows of two: the outer cap edge, the start, the end and the far cap edge. t runs from
    // -d at the cap edges to 0, so length(s, t) rounds the caps, and since t is never positive the
    // bend radius stays 0.
    const StripVertex v[8] = {
        {-d, -d, 0.0f, ax - capX - nx, ay - capY - ny}, {d, -d, 0.0f, ax - capX + nx, ay - capY + ny},
        {-d, 0.0f, 0.0f, ax - nx, ay - ny},             {d, 0.0f, 0.0f, ax + nx, ay + ny},
        {-d, 0.0f, 0.0f, bx - nx, by - ny},             {d, 0.0f, 0.0f, bx + nx, by + ny},
        {-d, -d, 0.0f, bx + capX - nx, by + capY - ny}, {d, -d, 0.0f, bx + capX + nx, by + capY + ny},
    };
    draw.strip(v, 8);
}

// A symbol's strokes: zones from the half-width, border 16.
class SymbolDraw : public ShapeDraw {
public:
    SymbolDraw(GLUIPainter& p, int d, int fill)
        : ShapeDraw(p, fill, kBorderColor, static_cast<float>(d - 1), static_cast<float>(d - 2))
    {
    }
};

// Two strokes from the ends at height endY to the tip at tipY.
void chevron(GLUIPainter& p, const Rect& r, int d, int fill, float endY, float tipY)
{
    SymbolDraw draw(p, d, fill);
    // k is d divided by the square root of two. The ends come in by 2k from each side and both
    // strokes meet at the centre, so for d = 4 the ends sit about 5.66 pixels inside r.
    const float k = d * 0.70710677f;
    const float bend = 2.0f * k;
    const float tipX = r.x + 0.5f * r.w;
    stroke(draw, r.x + bend, endY, tipX, tipY, static_cast<float>(d));
    stroke(draw, r.x + r.w - bend, endY, tipX, tipY, static_cast<float>(d));
}

void minusStroke(ShapeDraw& draw, const Rect& r, int d)
{
    const float y = r.y + 0.5f * r.h;
    stroke(draw, r.x + 0.1f * r.w, y, r.x + 0.9f * r.w, y, static_cast<float>(d));
}

}  // namespace

void drawRoundedRect(GLUIPainter& p, const Rect& r, int cx, int cy, int fill, int border)
{
    // The zones come from cx alone. With cx = 6 the fill holds up to 4 pixels from the inner box,
    // the border colour takes over beyond that, and past 5 the alpha fades out.
    ShapeDraw draw(p, fill, border, static_cast<float>(cx - 1), static_cast<float>(cx - 2));
    roundedStrips(draw, r, cx, cy, false);
}

void drawRoundedFrame(GLUIPainter& p, const Rect& r, int cx, int cy, int border)
{
    ShapeDraw draw(p, kNoColor, border, static_cast<float>(cx - 1), static_cast<float>(cx - 2));
    roundedStrips(draw, r, cx, cy, true);
}

void drawFlatRect(GLUIPainter& p, const Rect& r, int fill, int border)
{
    ShapeDraw draw(p, fill, border, 0.0f, 0.0f);
    const float x0 = static_cast<float>(r.x);
    const float y0 = static_cast<float>(r.y);
    const float x1 = static_cast<float>(r.x + r.w);
    const float y1 = static_cast<float>(r.y + r.h);
    // Every offset and both zones are 0, so the colour function returns the fill colour at its own
    // alpha everywhere and the border never shows.
    const StripVertex v[4] = {{0, 0, 0, x0, y0}, {0, 0, 0, x1, y0}, {0, 0, 0, x0, y1}, {0, 0, 0, x1, y1}};
    draw.strip(v, 4);
}

void drawBackground(GLUIPainter& p, const Rect& r, int color, int cx, int cy)
{
    if (cx + cy != 0)
        drawRoundedRect(p, r, cx, cy, color, kBorderColor);
    else
        drawFlatRect(p, r, color, kBorderColor);
}

void drawRoundedKnob(GLUIPainter& p, const Rect& r, int cx, int cy, bool isHover, bool isOn)
{
    // Fill index 8 when plain, 9 when hovered, 10 when on, 11 when both.
    drawRoundedRect(p, r, cx, cy, 8 + isHover + 2 * isOn, kBorderColor);
}

void drawDownChevron(GLUIPainter& p, const Rect& r, int d, int fill)
{
    chevron(p, r, d, fill, r.y + 0.6f * r.h, r.y + 0.1f * r.h + 2.0f * (d * 0.70710677f));
}

void drawUpChevron(GLUIPainter& p, const Rect& r, int d, int fill)
{
    chevron(p, r, d, fill, r.y + 0.4f * r.h, r.y + 0.9f * r.h - 2.0f * (d * 0.70710677f));
}

void drawMinus(GLUIPainter& p, const Rect& r, int d, int fill)
{
    SymbolDraw draw(p, d, fill);
    minusStroke(draw, r, d);
}

void drawPlus(GLUIPainter& p, const Rect& r, int d, int fill)
{
    SymbolDraw draw(p, d, fill);
    minusStroke(draw, r, d);
    const float x = r.x + 0.5f * r.w;
    stroke(draw, x, r.y + 0.1f * r.h, x, r.y + 0.9f * r.h, static_cast<float>(d));
}

void drawCircle(GLUIPainter& p, const Rect& r, int fill)
{
    // half comes from the width only, and the coordinates run from -half to half on both axes
    // whatever r.h is. For w = 20 the fill holds to 8 pixels from the centre and the edge fades
    // past 9.
    const int half = r.w / 2;
    ShapeDraw draw(p, fill, kBorderColor, static_cast<float>(half - 1), static_cast<float>(half - 2));
    const float h = static_cast<float>(half);
    const float x0 = static_cast<float>(r.x);
    const float y0 = static_cast<float>(r.y);
    const float x1 = static_cast<float>(r.x + r.w);
    const float y1 = static_cast<float>(r.y + r.h);
    const StripVertex v[4] = {{-h, -h, 0, x0, y0}, {h, -h, 0, x1, y0}, {-h, h, 0, x0, y1}, {h, h, 0, x1, y1}};
    draw.strip(v, 4);
}

}  // namespace nv
