// What the widget context asks of a painter: each widget's rectangle and its
// drawing, the layout metrics and text measuring.
#pragma once

#include "ui_types.h"

namespace nv {

// Each xxxRect call takes the caller's rect, where a width or height of 0 asks for automatic size,
// and returns the widget's rect before layout. Its parts (rt text, ra arrow or fold cell, and so
// on) come back relative to the widget's origin. The context places that rect with layoutRect and
// hands it and the parts to the matching draw call.
class UIPainter {
public:
    // Optional hooks with empty defaults; begin receives the window rect.
    virtual void begin(const Rect& window) { (void)window; }
    virtual void end() {}

    // endFrame passes the closed group's bounds and margin, with style 0.
    virtual void drawFrame(const Rect& r, int margin, int style) = 0;

    virtual Rect labelRect(const Rect& r, const char* text, Rect& rt, int& nbLines) = 0;
    virtual void drawLabel(const Rect& r, const char* text, const Rect& rt, const int& nbLines, bool isHover,
                           int style) = 0;

    virtual Rect buttonRect(const Rect& r, const char* text, Rect& rt) = 0;
    virtual void drawButton(const Rect& r, const char* text, const Rect& rt, bool isOn, bool isHover, bool isDown,
                            int style) = 0;

    virtual Rect checkRect(const Rect& r, const char* text, Rect& rt, Rect& rc) = 0;
    virtual void drawCheckButton(const Rect& r, const char* text, const Rect& rt, const Rect& rc, bool isOn,
                                 bool isHover, bool isDown, int style) = 0;

    virtual Rect radioRect(const Rect& r, const char* text, Rect& rt, Rect& rr) = 0;
    virtual void drawRadioButton(const Rect& r, const char* text, const Rect& rt, const Rect& rr, bool isOn,
                                 bool isHover, bool isDown, int style) = 0;

    // value is the slider's fraction, clamped to 0..1. While the slider is dragged, it overwrites
    // rc.x with the knob's offset along rs before drawing.
    virtual Rect horizontalSliderRect(const Rect& r, Rect& rs, float value, Rect& rc) = 0;
    virtual void drawHorizontalSlider(const Rect& r, const Rect& rs, float value, const Rect& rc, bool isHover,
                                      int style) = 0;

    virtual Rect itemRect(const Rect& r, const char* text, Rect& rt) = 0;
    virtual void drawListItem(const Rect& r, const char* text, const Rect& rt, bool isSelected, bool isHover,
                              int style) = 0;

    // ri's height is the row height, and ri.y is the offset that rowAt uses to find the row under
    // the cursor.
    virtual Rect listRect(const Rect& r, int numOptions, const char* options[], Rect& ri, Rect& rt) = 0;
    virtual void drawListBox(const Rect& r, int numOptions, const char* options[], const Rect& ri, const Rect& rt,
                             int selected, int hovered, int style) = 0;

    virtual Rect comboRect(const Rect& r, int numOptions, const char* options[], int selected, Rect& rt,
                           Rect& ra) = 0;
    // Gets the combo's placed rect and returns a rect that the context uses as it is, without
    // layoutRect, for hit tests and drawing.
    virtual Rect comboOptionsRect(const Rect& rCombo, int numOptions, const char* options[], Rect& ri,
                                  Rect& rt) = 0;
    virtual void drawComboBox(const Rect& r, int numOptions, const char* options[], const Rect& rt, const Rect& ra,
                              int selected, bool isHover, bool isDown, int style) = 0;
    virtual void drawComboOptions(const Rect& r, int numOptions, const char* options[], const Rect& ri,
                                  const Rect& rt, int selected, int hovered, bool isHover, bool isDown,
                                  int style) = 0;

    virtual Rect lineEditRect(const Rect& r, const char* text, Rect& rt) = 0;
    // shown: the run of text that the text rect shows (all of it when it
    // fits); caretPos counts from the start of the whole text.
    virtual void drawLineEdit(const Rect& r, const char* text, const TextSpan& shown, const Rect& rt, int caretPos,
                              bool isDown, bool isHover, int style) = 0;

    // beginPanel passes only the position, with zero size, and reads ra as the fold cell.
    virtual Rect panelRect(const Rect& r, const char* text, Rect& rt, Rect& ra) = 0;
    virtual void drawPanel(const Rect& r, const char* text, const Rect& rt, const Rect& ra, bool isUnfold,
                           bool isHover, bool isDown, int style) = 0;

    virtual Rect textureViewRect(const Rect& r, Rect& rt) = 0;
    virtual void drawTextureView(const Rect& r, int texture, const Rect& rt, const Rect& zoomRect, int mipLevel,
                                 const float texelScale[4], const float texelOffset[4],
                                 const int texelSwizzling[4], int style) = 0;

    // Read on every beginGroup unless the group's flags turn margin or spacing off.
    virtual int groupMargin() = 0;
    virtual int widgetSpacing() = 0;
    virtual int fontHeight() = 0;
    virtual int textLineWidth(const char* text) = 0;
    virtual int textSize(const char* text, int& nbLines) = 0;
    // x is measured from the start of text; lineEdit passes text from the first shown character
    // and adds that index back.
    virtual int charIndexAt(const char* text, const int& x) = 0;
    virtual void drawRectOutline(const Rect& r) = 0;

protected:
    // Painters are owned and deleted through their own type.
    ~UIPainter() = default;
};

}  // namespace nv
