// The OpenGL painter of the widget toolkit: GLSL shapes and GLUT's bitmap
// text, gathered per frame in one batch (or drawn one by one through the
// shape program and glyph display lists), and the GL state bracket of a
// frame. GL resources are made at the first begin() that runs with a current
// context.
#pragma once

#include "gl_ui_batch.h"
#include "ui_painter.h"

namespace nv {

// Each xxxRect method lays out a widget and returns the rects that the matching drawXxx call takes
// back; buttonRect, for example, fills rt for drawButton. Drawing happens between begin and end,
// which bracket the GL state and flush the batch.
class GLUIPainter : public UIPainter {
public:
    GLUIPainter();

    // Needs a current context because it creates missing GL resources. It pushes state that end
    // pops, so each begin needs exactly one end.
    void begin(const Rect& window) override;
    void end() override;
    void drawFrame(const Rect& r, int margin, int style) override;

    Rect labelRect(const Rect& r, const char* text, Rect& rt, int& nbLines) override;
    void drawLabel(const Rect& r, const char* text, const Rect& rt, const int& nbLines, bool isHover,
                   int style) override;
    Rect buttonRect(const Rect& r, const char* text, Rect& rt) override;
    void drawButton(const Rect& r, const char* text, const Rect& rt, bool isOn, bool isHover, bool isDown,
                    int style) override;
    Rect checkRect(const Rect& r, const char* text, Rect& rt, Rect& rc) override;
    void drawCheckButton(const Rect& r, const char* text, const Rect& rt, const Rect& rc, bool isOn, bool isHover,
                         bool isDown, int style) override;
    Rect radioRect(const Rect& r, const char* text, Rect& rt, Rect& rr) override;
    void drawRadioButton(const Rect& r, const char* text, const Rect& rt, const Rect& rr, bool isOn, bool isHover,
                         bool isDown, int style) override;
    Rect horizontalSliderRect(const Rect& r, Rect& rs, float value, Rect& rc) override;
    void drawHorizontalSlider(const Rect& r, const Rect& rs, float value, const Rect& rc, bool isHover,
                              int style) override;
    Rect itemRect(const Rect& r, const char* text, Rect& rt) override;
    void drawListItem(const Rect& r, const char* text, const Rect& rt, bool isSelected, bool isHover,
                      int style) override;
    Rect listRect(const Rect& r, int numOptions, const char* options[], Rect& ri, Rect& rt) override;
    void drawListBox(const Rect& r, int numOptions, const char* options[], const Rect& ri, const Rect& rt,
                     int selected, int hovered, int style) override;
    Rect comboRect(const Rect& r, int numOptions, const char* options[], int selected, Rect& rt,
                   Rect& ra) override;
    Rect comboOptionsRect(const Rect& rCombo, int numOptions, const char* options[], Rect& ri, Rect& rt) override;
    void drawComboBox(const Rect& r, int numOptions, const char* options[], const Rect& rt, const Rect& ra,
                      int selected, bool isHover, bool isDown, int style) override;
    void drawComboOptions(const Rect& r, int numOptions, const char* options[], const Rect& ri, const Rect& rt,
                          int selected, int hovered, bool isHover, bool isDown, int style) override;
    Rect lineEditRect(const Rect& r, const char* text, Rect& rt) override;
    void drawLineEdit(const Rect& r, const char* text, const TextSpan& shown, const Rect& rt, int caretPos,
                      bool isDown, bool isHover, int style) override;
    Rect panelRect(const Rect& r, const char* text, Rect& rt, Rect& ra) override;
    void drawPanel(const Rect& r, const char* text, const Rect& rt, const Rect& ra, bool isUnfold, bool isHover,
                   bool isDown, int style) override;
    Rect textureViewRect(const Rect& r, Rect& rt) override;
    void drawTextureView(const Rect& r, int texture, const Rect& rt, const Rect& zoomRect, int mipLevel,
                         const float texelScale[4], const float texelOffset[4], const int texelSwizzling[4],
                         int style) override;

    // groupMargin and widgetSpacing are both 5 pixels, and fontHeight is kLinePitch.
    int groupMargin() override;
    int widgetSpacing() override;
    int fontHeight() override;
    // Both measure with Helvetica 12 widths; textSize also reports the line count through nbLines.
    int textLineWidth(const char* text) override;
    int textSize(const char* text, int& nbLines) override;
    int charIndexAt(const char* text, const int& x) override;
    void drawRectOutline(const Rect& r) override;

    // x offset of a caret standing before character n of the first line.
    virtual int caretOffset(const char* text, int n);

    // Display lists replaying the frame's state setup and its teardown, each 0 until recorded.
    unsigned beginStateList;
    unsigned endStateList;
    // First of 128 display lists, one per character code, each drawing that GLUT Helvetica 12
    // glyph. It is 0 while they are not made.
    unsigned fontListBase;
    // A display list that end plays after drawing the batch and then deletes; 0 means none.
    unsigned overlayList;
    unsigned widgetProgram;
    int fillColorLocation;
    int borderColorLocation;
    int zonesLocation;
    unsigned textureViewProgram;
    int mipLevelLocation;
    int texelScaleLocation;
    int texelOffsetLocation;
    int texelSwizzlingLocation;
    // One RGBA row per colour index, 0 to 32. kColors fills only some rows, and the rest stay
    // zero.
    float colorTable[33][4];
    // Holds the glyph capture and the text atlas; begin and end bracket its frame.
    GLUIBatch batch;
};

}  // namespace nv
