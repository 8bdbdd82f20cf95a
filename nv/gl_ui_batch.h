// The painter's frame batch: the shapes and text of a frame gathered as one
// triangle list, in drawing order, and drawn with one program in one draw
// call whenever something else has to reach GL (direct drawing, the overlay
// list, the end of the frame).
#pragma once

#include <vector>

#include "gl_ui_glyphs.h"
#include "gl_ui_text_atlas.h"
#include "ui_types.h"

namespace nv {

// One vertex of a shape's triangle strip: distance coordinates (s, t, u) at (x, y).
struct StripVertex {
    float s, t, u, x, y;
};

// A shape's colours (four floats each) and its zones.
struct ShapeStyle {
    const float* fill;
    const float* border;
    float zoneOut, zoneIn;
};

// What a batch vertex draws: the fragment work of the batch program.
enum BatchKind { kStripVertex = 0, kTextVertex = 1, kRectVertex = 2 };

// The batch program's vertex. coord by kind: a strip's distance coordinates
// (s, t, u); a rect's signed distances to its inner box (left - x,
// bottom - y, x - right, y - top), whose positive parts are the distance
// coordinates; text: (s, t) in the text atlas, drawn in the fill colour
// where the atlas is set.
struct BatchVertex {
    float x, y;
    float coord[4];
    float fill[4];
    float border[4];
    float zoneOut, zoneIn, kind;
};

// Generic attribute indices of the batch program.
enum BatchAttribute { kBatchPosition, kBatchCoord, kBatchFill, kBatchBorder, kBatchZones, kBatchAttributeCount };
extern const char* const kBatchAttributeNames[kBatchAttributeCount];

class GLUIBatch {
public:
    // False: the painter draws each shape and text at once, through its
    // shape program and its glyph display lists.
    bool enabled = true;
    unsigned program = 0;
    GlyphBitmaps glyphs;
    TextAtlas text;
    Rect window{0, 0, 0, 0};  // of the frame being drawn
    std::vector<BatchVertex> vertices;

    bool active() const { return enabled && program != 0 && text.texture != 0; }
    // Frame bracket: texture unit 0 is the active unit during the frame and
    // its 2-D texture binding is the batch's to change; endFrame draws what
    // is left and gives both back.
    void beginFrame(const Rect& frameWindow);
    void endFrame();
    // The strip's triangles in the order GL takes them from a strip.
    void addStrip(const StripVertex* v, int n, const ShapeStyle& style);
    // The part of a rounded rectangle that lies in r, with the distance
    // coordinates of the rectangle whose inner box is inner.
    void addRect(const Rect& r, const Rect& inner, const ShapeStyle& style);
    // n bytes of one line with the raster position at (x, y), in color.
    void addText(int x, int y, const unsigned char* bytes, int n, const float color[4]);
    // Puts the text composed since the last upload into the atlas texture.
    void uploadText();
    // Draws what was gathered and empties the batch: binds the text atlas on
    // unit 0, and leaves program 0 as every shape does; also while a display
    // list is being recorded.
    void draw();

private:
    bool framed_ = false;
    int callerUnit_ = 0;
    int callerTexture_ = 0;
};

}  // namespace nv
