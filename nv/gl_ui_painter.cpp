// The GL painter object: colour table, GL resources made at the first frame,
// the frame bracket, metrics and the widgets' rect operations.
#include "gl_ui_painter.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include "gl_ui_glyphs.h"
#include "gl_ui_programs.h"
#include "gl_ui_shapes.h"
#include "gl_ui_text.h"
#include "gpu_util_gl.h"
#include "widget_geometry.h"

namespace nv {

namespace {

// One colour table entry: a row index into colorTable, 0-255 RGB and an alpha from 0 to 1.
struct ColorEntry {
    int index;
    int red, green, blue;
    float alpha;
};

// Only these indices are set. Every other row of colorTable stays zero from its
// value-initialisation in the constructor.
constexpr ColorEntry kColors[] = {
    {0, 89, 89, 89, 0.7f},       {1, 166, 166, 166, 0.8f},   {2, 212, 228, 60, 0.5f},
    {3, 227, 237, 127, 0.5f},    {8, 99, 37, 35, 1.0f},      {9, 149, 55, 53, 1.0f},
    {10, 212, 228, 60, 1.0f},    {11, 227, 237, 127, 1.0f},  {16, 255, 255, 255, 1.0f},
    {20, 255, 255, 255, 1.0f},   {24, 0, 0, 0, 0.0f},        {25, 79, 129, 189, 1.0f},
    {26, 128, 100, 162, 1.0f},   {27, 128, 100, 162, 1.0f},  {32, 0, 0, 0, 0.0f},
};

// Recorded into beginStateList. It pushes the colour, stencil and depth attributes, turns on alpha
// blending with depth and stencil off, and pushes an identity modelview. begin pushes the
// projection itself after calling the list.
void recordBeginState()
{
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pops the attributes, then the projection pushed in begin, then the modelview pushed by
// recordBeginState.
void recordEndState()
{
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Returns 0 and records nothing when GL gives no list name. The painter's handle then stays 0, so
// the next frame tries again.
unsigned recordList(void (*contents)())
{
    const unsigned list = glGenLists(1);
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    contents();
    glEndList();
    return list;
}

// Runs at every begin. The display lists are made only while their handle is 0, so the first frame
// with a context records them and later frames reuse them.
void createGLResources(GLUIPainter& p)
{
    createWidgetPrograms(p);
    if (p.beginStateList == 0) p.beginStateList = recordList(recordBeginState);
    if (p.endStateList == 0) p.endStateList = recordList(recordEndState);
    if (p.fontListBase == 0) {
        // 128 consecutive lists, where list base + c draws character c. With base 0 nothing is
        // recorded and fontListBase stays 0, so a later frame retries.
        const unsigned base = glGenLists(128);
        for (unsigned i = 0; base != 0 && i < 128; ++i) {
            glNewList(base + i, GL_COMPILE);
            glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, static_cast<int>(i));
            glEndList();
        }
        p.fontListBase = base;
    }
    createBatchProgram(p.batch);
    // The glyph capture is tried only once, and the atlas is created only after a capture that
    // succeeded.
    if (!p.batch.glyphs.tried && captureHelvetica12(p.batch.glyphs)) p.batch.text.create();
}

}  // namespace

GLUIPainter::GLUIPainter()
    : beginStateList(0),
      endStateList(0),
      fontListBase(0),
      overlayList(0),
      widgetProgram(0),
      fillColorLocation(0),
      borderColorLocation(0),
      zonesLocation(0),
      textureViewProgram(0),
      mipLevelLocation(0),
      texelScaleLocation(0),
      texelOffsetLocation(0),
      texelSwizzlingLocation(0),
      colorTable(),
      batch()
{
    // Example: entry 25, RGB (79, 129, 189), becomes about (0.31, 0.51, 0.74, 1).
    for (const ColorEntry& c : kColors) {
        float* rgba = colorTable[c.index];
        rgba[0] = c.red / 255.0f;
        rgba[1] = c.green / 255.0f;
        rgba[2] = c.blue / 255.0f;
        rgba[3] = c.alpha;
    }
}

void GLUIPainter::begin(const Rect& window)
{
    createGLResources(*this);
    batch.beginFrame(window);
    glCallList(beginStateList);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // gluOrtho2D takes left, right, bottom and top, so window.w and window.h act as the right and
    // top edges. A window (0, 0, 800, 600) maps one unit to one pixel.
    gluOrtho2D(window.x, window.w, window.y, window.h);
}

void GLUIPainter::end()
{
    // The batch is drawn before the overlay list, so the overlay lands on top. The overlay list is
    // played once and then deleted.
    batch.draw();
    if (overlayList) {
        glCallList(overlayList);
        glDeleteLists(overlayList, 1);
        overlayList = 0;
    }
    batch.endFrame();
    // Runs last, undoing what beginStateList and begin pushed.
    glCallList(endStateList);
}

void GLUIPainter::drawFrame(const Rect& r, int margin, int style)
{
    (void)style;
    // The frame lies margin pixels outside r on every side: r (10, 10, 100, 50) with margin 5
    // gives (5, 5, 110, 60).
    const Rect outer{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};
    drawRoundedFrame(*this, outer, margin, margin, kBorderColor);
}

int GLUIPainter::groupMargin()
{
    return 5;
}

int GLUIPainter::widgetSpacing()
{
    return 5;
}

int GLUIPainter::fontHeight()
{
    return kLinePitch;
}

int GLUIPainter::textLineWidth(const char* text)
{
    return firstLineWidth(helvetica12Widths(), text);
}

int GLUIPainter::textSize(const char* text, int& nbLines)
{
    return textBlockSize(helvetica12Widths(), text, nbLines);
}

int GLUIPainter::charIndexAt(const char* text, const int& x)
{
    return charIndexAtOffset(helvetica12Widths(), text, x);
}

int GLUIPainter::caretOffset(const char* text, int n)
{
    return caretOffsetBefore(helvetica12Widths(), text, n);
}

void GLUIPainter::drawRectOutline(const Rect& r)
{
    // Flushes the batch first so the outline lands over the shapes already gathered, keeping
    // drawing order.
    batch.draw();
    glBegin(GL_LINE_STRIP);
    // The strip is inset one pixel on the left and bottom and ends at (x+1, y), one pixel below
    // its start.
    glVertex2i(r.x + 1, r.y + 1);
    glVertex2i(r.x + r.w, r.y + 1);
    glVertex2i(r.x + r.w, r.y + r.h);
    glVertex2i(r.x + 1, r.y + r.h);
    glVertex2i(r.x + 1, r.y);
    glEnd();
}

Rect GLUIPainter::labelRect(const Rect& r, const char* text, Rect& rt, int& nbLines)
{
    return labelGeometry(*this, r, text, rt, nbLines);
}

Rect GLUIPainter::buttonRect(const Rect& r, const char* text, Rect& rt)
{
    return buttonGeometry(*this, r, text, rt);
}

Rect GLUIPainter::checkRect(const Rect& r, const char* text, Rect& rt, Rect& rc)
{
    return checkGeometry(*this, r, text, rt, rc);
}

Rect GLUIPainter::radioRect(const Rect& r, const char* text, Rect& rt, Rect& rr)
{
    // Radio buttons use the check button's geometry.
    return checkGeometry(*this, r, text, rt, rr);
}

Rect GLUIPainter::horizontalSliderRect(const Rect& r, Rect& rs, float value, Rect& rc)
{
    return sliderGeometry(r, rs, value, rc);
}

Rect GLUIPainter::itemRect(const Rect& r, const char* text, Rect& rt)
{
    return itemGeometry(*this, r, text, rt);
}

Rect GLUIPainter::listRect(const Rect& r, int numOptions, const char* options[], Rect& ri, Rect& rt)
{
    return listGeometry(*this, r, numOptions, options, ri, rt);
}

Rect GLUIPainter::comboRect(const Rect& r, int numOptions, const char* options[], int selected, Rect& rt, Rect& ra)
{
    (void)selected;
    return comboGeometry(*this, r, numOptions, options, rt, ra);
}

Rect GLUIPainter::comboOptionsRect(const Rect& rCombo, int numOptions, const char* options[], Rect& ri, Rect& rt)
{
    return comboOptionsGeometry(*this, rCombo, numOptions, options, ri, rt);
}

Rect GLUIPainter::lineEditRect(const Rect& r, const char* text, Rect& rt)
{
    return lineEditGeometry(*this, r, text, rt);
}

Rect GLUIPainter::panelRect(const Rect& r, const char* text, Rect& rt, Rect& ra)
{
    return panelGeometry(*this, r, text, rt, ra);
}

Rect GLUIPainter::textureViewRect(const Rect& r, Rect& rt)
{
    return textureViewGeometry(r, rt);
}

}  // namespace nv
