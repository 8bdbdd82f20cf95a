// The painter's widget drawing: backgrounds, boxes, knobs, symbols and text
// at the rects the widget context placed.
#include "gl_ui_painter.h"
#include "gl_ui_shapes.h"
#include "gl_ui_text.h"
#include "gpu_util_gl.h"

namespace nv {

namespace {

// Moves a rect given relative to a widget (its text, check, radio or symbol rect) to absolute
// position: r's origin plus inner's, keeping inner's size.
Rect offset(const Rect& r, const Rect& inner)
{
    return Rect{r.x + inner.x, r.y + inner.y, inner.w, inner.h};
}

// Fifteen percent of the cell's height, truncated: a 20-pixel-high cell gives 3.
int symbolHalfWidth(const Rect& cell)
{
    return static_cast<int>(cell.h * 0.15);
}

// Gives 1 without hover and 0 with it, plus 4 while held down, so the results are 0, 1, 4 or 5.
int symbolFill(bool isHover, bool isDown)
{
    return (1 - isHover) + 4 * isDown;
}

}  // namespace

// Style 0 draws only the text. Any positive style first draws a background in state 0, passing the
// text rect's x and y offsets.
void GLUIPainter::drawLabel(const Rect& r, const char* text, const Rect& rt, const int& nbLines, bool isHover,
                            int style)
{
    (void)isHover;
    if (style > 0) drawBackground(*this, r, 0, rt.x, rt.y);
    drawTextWithCaret(*this, offset(r, rt), text, nbLines, -1);
}

void GLUIPainter::drawButton(const Rect& r, const char* text, const Rect& rt, bool isOn, bool isHover, bool isDown,
                             int style)
{
    (void)isDown;
    (void)style;
    // The background state is isHover + 2 * isOn: 0 idle, 1 hovered, 2 on, 3 on and hovered.
    drawBackground(*this, r, isHover + 2 * isOn, rt.x, rt.y);
    drawTextWithCaret(*this, offset(r, rt), text, 1, -1);
}

void GLUIPainter::drawCheckButton(const Rect& r, const char* text, const Rect& rt, const Rect& rc, bool isOn,
                                  bool isHover, bool isDown, int style)
{
    (void)isDown;
    // Any non-zero style draws the background here, negative ones included, unlike the label's
    // positive test.
    if (style != 0) drawBackground(*this, r, isHover, rt.y, rt.y);
    // The knob's two size arguments are a sixth of the check rect's width and height; the radio
    // button below passes halves.
    drawRoundedKnob(*this, offset(r, rc), rc.w / 6, rc.h / 6, isHover, isOn);
    drawTextWithCaret(*this, offset(r, rt), text, 1, -1);
}

void GLUIPainter::drawRadioButton(const Rect& r, const char* text, const Rect& rt, const Rect& rr, bool isOn,
                                  bool isHover, bool isDown, int style)
{
    (void)isDown;
    if (style != 0) drawBackground(*this, r, isHover, rt.y, rt.y);
    drawRoundedKnob(*this, offset(r, rr), rr.w / 2, rr.h / 2, isHover, isOn);
    drawTextWithCaret(*this, offset(r, rt), text, 1, -1);
}

void GLUIPainter::drawHorizontalSlider(const Rect& r, const Rect& rs, float value, const Rect& rc, bool isHover,
                                       int style)
{
    (void)value;
    (void)style;
    // The rail is the middle third of the slider rect's height, inset by rs.x on both sides of r.
    // With rs = {4, 0, w, 12} and r.w 100, the rail starts at r.x + 4, is 92 wide and 4 tall, and
    // sits 4 above r.y.
    const Rect rail{r.x + rs.x, r.y + rs.y + rs.h / 3, r.w - 2 * rs.x, rs.h / 3};
    drawBackground(*this, rail, isHover, rs.h / 6, rs.h / 6);
    // The knob is placed rc.x right of the rail's start and rc.y above r.y. State isHover + 2
    // gives 2 or 3, the values a button uses when on.
    const Rect knob{r.x + rs.x + rc.x, r.y + rc.y, rc.w, rc.h};
    drawBackground(*this, knob, isHover + 2, rc.w / 2, rc.h / 2);
}

void GLUIPainter::drawListItem(const Rect& r, const char* text, const Rect& rt, bool isSelected, bool isHover,
                               int style)
{
    (void)style;
    drawHighlightedText(*this, offset(r, rt), text, 1, -1, isHover, isSelected);
}

void GLUIPainter::drawListBox(const Rect& r, int numOptions, const char* options[], const Rect& ri, const Rect& rt,
                              int selected, int hovered, int style)
{
    (void)style;
    drawBackground(*this, r, 0, ri.x, ri.y);
    for (int i = 0; i < numOptions; ++i) {
        // Items stack downward from the top. With r.y 0, r.h 100, ri.y 4 and ri.h 20, item 0 spans
        // y 76 to 96 and item 1 spans 56 to 76.
        const Rect item{r.x + ri.x, r.y + r.h - ri.y - (i + 1) * ri.h, ri.w, ri.h};
        // The selected item gets background state 2 and the hovered one state 0; other items get
        // no background of their own.
        if (i == selected)
            drawBackground(*this, item, 2, ri.x, ri.y);
        else if (i == hovered)
            drawBackground(*this, item, 0, ri.x, ri.y);
        drawTextWithCaret(*this, offset(item, rt), options[i], 1, -1);
    }
}

void GLUIPainter::drawComboBox(const Rect& r, int numOptions, const char* options[], const Rect& rt, const Rect& ra,
                               int selected, bool isHover, bool isDown, int style)
{
    (void)style;
    drawBackground(*this, r, isHover, rt.x, rt.y);
    // A selected index outside [0, numOptions), -1 included, shows no text.
    if (selected >= 0 && selected < numOptions) drawTextWithCaret(*this, offset(r, rt), options[selected], 1, -1);
    const Rect cell = offset(r, ra);
    drawDownChevron(*this, cell, symbolHalfWidth(cell), symbolFill(isHover, isDown));
}

void GLUIPainter::drawComboOptions(const Rect& r, int numOptions, const char* options[], const Rect& ri,
                                   const Rect& rt, int selected, int hovered, bool isHover, bool isDown, int style)
{
    (void)isHover;
    (void)isDown;
    // Only the last open list of a frame is kept.
    if (overlayList) glDeleteLists(overlayList, 1);
    // glGenLists returns 0 when it cannot make a list; no overlay is then kept this frame.
    overlayList = glGenLists(1);
    if (overlayList == 0) return;
    // What the frame gathered so far is drawn now. Batched, the list records
    // only the draw of its own batch: new text goes into the atlas before it.
    const bool batched = batch.active();
    batch.draw();
    if (batched) {
        drawListBox(r, numOptions, options, ri, rt, selected, hovered, style);
        batch.uploadText();
    }
    // GL_COMPILE records the calls without running them, so the list box is not drawn here but
    // only when the list is executed.
    glNewList(overlayList, GL_COMPILE);
    if (batched)
        batch.draw();
    else
        drawListBox(r, numOptions, options, ri, rt, selected, hovered, style);
    glEndList();
}

void GLUIPainter::drawLineEdit(const Rect& r, const char* text, const TextSpan& shown, const Rect& rt, int caretPos,
                               bool isDown, bool isHover, int style)
{
    (void)isHover;
    (void)style;
    // The background state is 1, or 3 while held down.
    drawBackground(*this, r, 1 + 2 * isDown, rt.x, rt.y);
    // A null text shows as empty. The caret is made relative to the run: caretPos 7 with
    // shown.first 3 gives 4, while -1 (no caret) stays -1.
    const char* run = text ? text + shown.first : "";
    drawTextRunWithCaret(*this, offset(r, rt), run, shown.length, caretPos == -1 ? -1 : caretPos - shown.first);
}

void GLUIPainter::drawPanel(const Rect& r, const char* text, const Rect& rt, const Rect& ra, bool isUnfold,
                            bool isHover, bool isDown, int style)
{
    (void)style;
    drawBackground(*this, r, isHover, rt.x, rt.y);
    drawTextWithCaret(*this, offset(r, rt), text, 1, -1);
    const Rect cell = offset(r, ra);
    if (isUnfold)
        drawMinus(*this, cell, symbolHalfWidth(cell), symbolFill(isHover, isDown));
    else
        drawPlus(*this, cell, symbolHalfWidth(cell), symbolFill(isHover, isDown));
}

void GLUIPainter::drawTextureView(const Rect& r, int texture, const Rect& rt, const Rect& zoomRect, int mipLevel,
                                  const float texelScale[4], const float texelOffset[4],
                                  const int texelSwizzling[4], int style)
{
    (void)style;
    drawBackground(*this, r, 0, rt.x, rt.y);
    const Rect image = offset(r, rt);
    // A zero or negative image size divides by 1 instead, so the texture coordinates stay finite.
    const float w = image.w > 0 ? static_cast<float>(image.w) : 1.0f;
    const float h = image.h > 0 ? static_cast<float>(image.h) : 1.0f;
    // The zoom rect, in image pixels, becomes texture coordinates. Zoom {0, 0, w, h} maps to 0..1
    // on both axes; zoom x 50, w 100 on a 200-wide image maps s to 0.25..0.75.
    const float s0 = zoomRect.x / w;
    const float s1 = (zoomRect.x + zoomRect.w) / w;
    const float t0 = zoomRect.y / h;
    const float t1 = (zoomRect.y + zoomRect.h) / h;
    // Pending batched drawing is flushed first, so it is drawn before this immediate-mode quad.
    batch.draw();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Without the program, the scale, offset, swizzling and mip level are not applied.
    if (textureViewProgram) {
        glUseProgram(textureViewProgram);
        glUniform1f(mipLevelLocation, static_cast<float>(mipLevel));
        glUniform4fv(texelScaleLocation, 1, texelScale);
        glUniform4fv(texelOffsetLocation, 1, texelOffset);
        glUniform4iv(texelSwizzlingLocation, 1, texelSwizzling);
    }
    glBegin(GL_QUADS);
    // t0 pairs with the quad's lower edge image.y and t1 with its upper edge.
    glTexCoord2f(s0, t0);
    glVertex2i(image.x, image.y);
    glTexCoord2f(s0, t1);
    glVertex2i(image.x, image.y + image.h);
    glTexCoord2f(s1, t1);
    glVertex2i(image.x + image.w, image.y + image.h);
    glTexCoord2f(s1, t0);
    glVertex2i(image.x + image.w, image.y);
    glEnd();
    // Afterwards program 0 and texture 0 are bound and 2D texturing is off.
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace nv
