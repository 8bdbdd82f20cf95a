/*
 * Gathers a frame's strips, rects and text runs into one vertex list as independent triangles.
 * Each vertex carries a position, coordinates, colours, zones and a kind, and draw sends the whole
 * list with one glDrawArrays call. Text is placed through the text atlas; when the atlas has no
 * room, the batch is drawn first and the atlas is cleared. beginFrame and endFrame bracket a
 * frame, saving and restoring the caller's texture unit and 2-D binding only when the batch is
 * active.
 */
#include "gl_ui_batch.h"

#include <cstddef>

#include "gl_ui_text.h"
#include "gpu_util_gl.h"

namespace nv {

const char* const kBatchAttributeNames[kBatchAttributeCount] = {"position", "coord", "fill", "border", "zones"};

namespace {

void set4(float* to, float a, float b, float c, float d)
{
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}

void copy4(float* to, const float* from)
{
    set4(to, from[0], from[1], from[2], from[3]);
}

// Returns a pointer to the n new vertices at the end. The next resize can invalidate it, so
// callers fill these vertices before growing again.
BatchVertex* grow(std::vector<BatchVertex>& vertices, std::size_t n)
{
    const std::size_t start = vertices.size();
    vertices.resize(start + n);
    return &vertices[start];
}

void setStyle(BatchVertex& v, const ShapeStyle& style, BatchKind kind)
{
    copy4(v.fill, style.fill);
    copy4(v.border, style.border);
    v.zoneOut = style.zoneOut;
    v.zoneIn = style.zoneIn;
    v.kind = static_cast<float>(kind);
}

// Attribute index: size floats from the first vertex's field on, one vertex apart.
void attribute(BatchAttribute index, int size, const float* first)
{
    glEnableVertexAttribArray(index);
    // first is a client memory address, read as such only because draw unbinds the array buffer
    // beforehand.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), first);
}

}  // namespace

void GLUIBatch::addStrip(const StripVertex* v, int n, const ShapeStyle& style)
{
    // Fewer than three points make no triangle.
    if (n < 3) return;
    BatchVertex* out = grow(vertices, static_cast<std::size_t>(n - 2) * 3);
    for (int i = 0; i + 2 < n; ++i) {
        // Odd triangles swap their first two vertices to keep a strip's winding: for i = 1 the
        // triangle is (2, 1, 3), not (1, 2, 3).
        const int odd = i & 1;
        const int order[3] = {i + odd, i + 1 - odd, i + 2};
        for (int k : order) {
            out->x = v[k].x;
            out->y = v[k].y;
            set4(out->coord, v[k].s, v[k].t, v[k].u, 0.0f);
            setStyle(*out, style, kStripVertex);
            ++out;
        }
    }
}

void GLUIBatch::addRect(const Rect& r, const Rect& inner, const ShapeStyle& style)
{
    if (r.w <= 0 || r.h <= 0) return;
    const int xs[2] = {r.x, r.x + r.w};
    const int ys[2] = {r.y, r.y + r.h};
    // Two triangles over indices into xs and ys: (0,0)(1,0)(0,1) and (0,1)(1,0)(1,1), which
    // together cover the four corners of r.
    const int corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    BatchVertex* out = grow(vertices, 6);
    for (const int* c : corners) {
        const int x = xs[c[0]];
        const int y = ys[c[1]];
        out->x = static_cast<float>(x);
        out->y = static_cast<float>(y);
        // For r equal to inner, the lower left corner gets coord (0, 0, -w, -h).
        set4(out->coord, static_cast<float>(inner.x - x), static_cast<float>(inner.y - y),
             static_cast<float>(x - inner.x - inner.w), static_cast<float>(y - inner.y - inner.h));
        setStyle(*out, style, kRectVertex);
        ++out;
    }
}

void GLUIBatch::addText(int x, int y, const unsigned char* bytes, int n, const float color[4])
{
    const GlyphWidths& widths = helvetica12Widths();
    const TextRun* run = text.find(glyphs, widths, bytes, n);
    if (!run) {
        // The atlas is full: draw what uses it, then start it afresh.
        draw();
        text.clear();
        run = text.find(glyphs, widths, bytes, n);
    }
    // A second miss after clearing, or a run with no visible pixels, adds nothing.
    if (!run || run->w == 0) return;
    const float x0 = static_cast<float>(x + run->x);
    const float y0 = static_cast<float>(y + run->y);
    const float x1 = x0 + static_cast<float>(run->w);
    const float y1 = y0 + static_cast<float>(run->h);
    // Texture coordinates are the run's pixel box divided by the atlas size.
    const float s0 = static_cast<float>(run->atlasX) / TextAtlas::kWidth;
    const float t0 = static_cast<float>(run->atlasY) / TextAtlas::kHeight;
    const float s1 = static_cast<float>(run->atlasX + run->w) / TextAtlas::kWidth;
    const float t1 = static_cast<float>(run->atlasY + run->h) / TextAtlas::kHeight;
    const float corners[6][4] = {{x0, y0, s0, t0}, {x1, y0, s1, t0}, {x0, y1, s0, t1},
                                 {x0, y1, s0, t1}, {x1, y0, s1, t0}, {x1, y1, s1, t1}};
    // Text uses the colour as both fill and border, with zero zones.
    const ShapeStyle style{color, color, 0.0f, 0.0f};
    BatchVertex* out = grow(vertices, 6);
    for (const float* c : corners) {
        out->x = c[0];
        out->y = c[1];
        set4(out->coord, c[2], c[3], 0.0f, 0.0f);
        setStyle(*out, style, kTextVertex);
        ++out;
    }
}

void GLUIBatch::beginFrame(const Rect& frameWindow)
{
    window = frameWindow;
    framed_ = active();
    // With the batch inactive nothing is saved, and endFrame only draws.
    if (!framed_) return;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &callerUnit_);
    // Unit 0 is made active before the binding is read, so callerTexture_ is unit 0's binding, the
    // one draw changes.
    if (callerUnit_ != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &callerTexture_);
}

void GLUIBatch::endFrame()
{
    draw();
    if (!framed_) return;
    framed_ = false;
    // Restores unit 0's binding while unit 0 is still active, then gives back the caller's unit.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(callerTexture_));
    if (callerUnit_ != GL_TEXTURE0) glActiveTexture(static_cast<GLenum>(callerUnit_));
}

void GLUIBatch::uploadText()
{
    // Skips the bind when nothing new was composed.
    if (!text.hasNewPixels()) return;
    glBindTexture(GL_TEXTURE_2D, text.texture);
    text.uploadNewPixels();
}

void GLUIBatch::draw()
{
    if (vertices.empty()) return;
    glBindTexture(GL_TEXTURE_2D, text.texture);
    text.uploadNewPixels();
    glUseProgram(program);
    // Vertex arrays and the array buffer binding come back with the client attributes.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // If a buffer were bound, the attribute pointers below would be read as offsets into it.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    const BatchVertex* v = vertices.data();
    attribute(kBatchPosition, 2, &v->x);
    attribute(kBatchCoord, 4, v->coord);
    attribute(kBatchFill, 4, v->fill);
    attribute(kBatchBorder, 4, v->border);
    attribute(kBatchZones, 3, &v->zoneOut);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glPopClientAttrib();
    glUseProgram(0);
    // std::vector::clear keeps the capacity, so later frames reuse the allocation.
    vertices.clear();
}

}  // namespace nv
