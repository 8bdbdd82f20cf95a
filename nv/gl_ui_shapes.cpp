#include "gl_ui_shapes.h"

#include <cmath>

#include "gl_ui_painter.h"
#include "gpu_util_gl.h"

namespace nv {

namespace {

// Binds the shape program with its colours and zones; false without one.
bool useShapes(const GLUIPainter& p, int fill, int border, float zoneOut, float zoneIn)
{
    if (p.widgetProgram == 0) return false;
    glUseProgram(p.widgetProgram);
    glUniform4fv(p.fillColorLocation, 1, p.colorTable[fill]);
    glUniform4fv(p.borderColorLocation, 1, p.colorTable[border]);
    glUniform2f(p.zonesLocation, zoneOut, zoneIn);
    return true;
}

void doneShapes()
{
    glUseProgram(0);
}

inline void vertex(float s, float t, float u, float x, float y)
{
    glTexCoord3f(s, t, u);
    glVertex2f(x, y);
}

// One column of a rounded rectangle from xa to xb over the four row edges;
// sa and sb are the horizontal distances at its two edges.
void column(float xa, float xb, float sa, float sb, const float rows[4], float cy, int from, int to)
{
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = from; i <= to; ++i) {
        const float t = (i == 0 || i == 3) ? cy : 0.0f;
        vertex(sa, t, 0.0f, xa, rows[i]);
        vertex(sb, t, 0.0f, xb, rows[i]);
    }
    glEnd();
}

void roundedStrips(const Rect& r, int cx, int cy, bool hollow)
{
    const float x0 = static_cast<float>(r.x);
    const float x1 = static_cast<float>(r.x + cx);
    const float x2 = static_cast<float>(r.x + r.w - cx);
    const float x3 = static_cast<float>(r.x + r.w);
    const float rows[4] = {static_cast<float>(r.y), static_cast<float>(r.y + cy), static_cast<float>(r.y + r.h - cy),
                           static_cast<float>(r.y + r.h)};
    const float fcx = static_cast<float>(cx);
    const float fcy = static_cast<float>(cy);
    column(x0, x1, fcx, 0.0f, rows, fcy, 0, 3);
    column(x2, x3, 0.0f, fcx, rows, fcy, 0, 3);
    if (hollow) {
        column(x1, x2, 0.0f, 0.0f, rows, fcy, 0, 1);
        column(x1, x2, 0.0f, 0.0f, rows, fcy, 2, 3);
    } else {
        column(x1, x2, 0.0f, 0.0f, rows, fcy, 0, 3);
    }
}

// A straight stroke from a to b of half-width d with round caps of length d:
// the first coordinate runs across it, the second along the caps.
void stroke(float ax, float ay, float bx, float by, float d)
{
    const float len = std::hypot(bx - ax, by - ay);
    if (len <= 0.0f) return;
    const float vx = (bx - ax) / len;
    const float vy = (by - ay) / len;
    const float nx = -vy * d;
    const float ny = vx * d;
    const float capX = vx * d;
    const float capY = vy * d;
    glBegin(GL_TRIANGLE_STRIP);
    vertex(-d, -d, 0.0f, ax - capX - nx, ay - capY - ny);
    vertex(d, -d, 0.0f, ax - capX + nx, ay - capY + ny);
    vertex(-d, 0.0f, 0.0f, ax - nx, ay - ny);
    vertex(d, 0.0f, 0.0f, ax + nx, ay + ny);
    vertex(-d, 0.0f, 0.0f, bx - nx, by - ny);
    vertex(d, 0.0f, 0.0f, bx + nx, by + ny);
    vertex(-d, -d, 0.0f, bx + capX - nx, by + capY - ny);
    vertex(d, -d, 0.0f, bx + capX + nx, by + capY + ny);
    glEnd();
}

bool useSymbol(const GLUIPainter& p, int d, int fill)
{
    return useShapes(p, fill, kBorderColor, static_cast<float>(d - 1), static_cast<float>(d - 2));
}

// Two strokes from the ends at height endY to the tip at tipY.
void chevron(const GLUIPainter& p, const Rect& r, int d, int fill, float endY, float tipY)
{
    if (!useSymbol(p, d, fill)) return;
    const float k = d * 0.70710677f;
    const float bend = 2.0f * k;
    const float tipX = r.x + 0.5f * r.w;
    stroke(r.x + bend, endY, tipX, tipY, static_cast<float>(d));
    stroke(r.x + r.w - bend, endY, tipX, tipY, static_cast<float>(d));
    doneShapes();
}

void minusStroke(const Rect& r, int d)
{
    const float y = r.y + 0.5f * r.h;
    stroke(r.x + 0.1f * r.w, y, r.x + 0.9f * r.w, y, static_cast<float>(d));
}

}  // namespace

void drawRoundedRect(const GLUIPainter& p, const Rect& r, int cx, int cy, int fill, int border)
{
    if (!useShapes(p, fill, border, static_cast<float>(cx - 1), static_cast<float>(cx - 2))) return;
    roundedStrips(r, cx, cy, false);
    doneShapes();
}

void drawRoundedFrame(const GLUIPainter& p, const Rect& r, int cx, int cy, int border)
{
    if (!useShapes(p, kNoColor, border, static_cast<float>(cx - 1), static_cast<float>(cx - 2))) return;
    roundedStrips(r, cx, cy, true);
    doneShapes();
}

void drawFlatRect(const GLUIPainter& p, const Rect& r, int fill, int border)
{
    if (!useShapes(p, fill, border, 0.0f, 0.0f)) return;
    glBegin(GL_TRIANGLE_STRIP);
    vertex(0.0f, 0.0f, 0.0f, static_cast<float>(r.x), static_cast<float>(r.y));
    vertex(0.0f, 0.0f, 0.0f, static_cast<float>(r.x + r.w), static_cast<float>(r.y));
    vertex(0.0f, 0.0f, 0.0f, static_cast<float>(r.x), static_cast<float>(r.y + r.h));
    vertex(0.0f, 0.0f, 0.0f, static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h));
    glEnd();
    doneShapes();
}

void drawBackground(const GLUIPainter& p, const Rect& r, int color, int cx, int cy)
{
    if (cx + cy != 0)
        drawRoundedRect(p, r, cx, cy, color, kBorderColor);
    else
        drawFlatRect(p, r, color, kBorderColor);
}

void drawRoundedKnob(const GLUIPainter& p, const Rect& r, int cx, int cy, bool isHover, bool isOn)
{
    drawRoundedRect(p, r, cx, cy, 8 + isHover + 2 * isOn, kBorderColor);
}

void drawDownChevron(const GLUIPainter& p, const Rect& r, int d, int fill)
{
    chevron(p, r, d, fill, r.y + 0.6f * r.h, r.y + 0.1f * r.h + 2.0f * (d * 0.70710677f));
}

void drawUpChevron(const GLUIPainter& p, const Rect& r, int d, int fill)
{
    chevron(p, r, d, fill, r.y + 0.4f * r.h, r.y + 0.9f * r.h - 2.0f * (d * 0.70710677f));
}

void drawMinus(const GLUIPainter& p, const Rect& r, int d, int fill)
{
    if (!useSymbol(p, d, fill)) return;
    minusStroke(r, d);
    doneShapes();
}

void drawPlus(const GLUIPainter& p, const Rect& r, int d, int fill)
{
    if (!useSymbol(p, d, fill)) return;
    minusStroke(r, d);
    const float x = r.x + 0.5f * r.w;
    stroke(x, r.y + 0.1f * r.h, x, r.y + 0.9f * r.h, static_cast<float>(d));
    doneShapes();
}

void drawCircle(const GLUIPainter& p, const Rect& r, int fill)
{
    const int half = r.w / 2;
    if (!useShapes(p, fill, kBorderColor, static_cast<float>(half - 1), static_cast<float>(half - 2))) return;
    const float h = static_cast<float>(half);
    glBegin(GL_TRIANGLE_STRIP);
    vertex(-h, -h, 0.0f, static_cast<float>(r.x), static_cast<float>(r.y));
    vertex(h, -h, 0.0f, static_cast<float>(r.x + r.w), static_cast<float>(r.y));
    vertex(-h, h, 0.0f, static_cast<float>(r.x), static_cast<float>(r.y + r.h));
    vertex(h, h, 0.0f, static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h));
    glEnd();
    doneShapes();
}

}  // namespace nv
