// A widget painter for headless tests: fixed metrics (every glyph the same
// width), the real widget geometry, and a record of every draw call.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "text_metrics.h"
#include "ui_painter.h"

namespace nv {

// Rect comparison and printing for test expectations.
inline bool operator==(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

}  // namespace nv

enum class PaintOp {
    Begin,
    End,
    Frame,
    Label,
    Button,
    CheckButton,
    RadioButton,
    Slider,
    ListItem,
    ListBox,
    ComboBox,
    ComboOptions,
    LineEdit,
    Panel,
    TextureView,
    Outline,
};

struct PaintCall {
    PaintOp op = PaintOp::Begin;
    nv::Rect r;       // the placed rect (the window for Begin)
    std::string text; // the widget's text (the shown option for a combo box)
    nv::Rect rt;      // text rect
    nv::Rect inner;   // box, knob, rail, item, arrow or fold cell; zoom rect of a texture view
    nv::Rect knob;    // slider knob
    bool isOn = false;
    bool isHover = false;
    bool isDown = false;
    int selected = -1;
    int hovered = -1;
    int caretPos = -1;
    int nbLines = 0;
    int margin = 0;
    int style = 0;
    int count = 0;  // options of a list or combo box; texture of a texture view
    int shownFirst = 0;     // line edit: where the shown run of its text starts
    std::string shownText;  // line edit: the shown run
};

class RecordingPainter : public nv::UIPainter {
public:
    explicit RecordingPainter(int glyphWidth = 6);
    virtual ~RecordingPainter() = default;

    void setGlyphWidth(int w);

    // The calls of one kind, in order; the last one (null when none).
    std::vector<PaintCall> callsOf(PaintOp op) const;
    const PaintCall* last(PaintOp op) const;

    std::vector<PaintCall> calls;

    void begin(const nv::Rect& window) override;
    void end() override;
    void drawFrame(const nv::Rect& r, int margin, int style) override;
    nv::Rect labelRect(const nv::Rect& r, const char* text, nv::Rect& rt, int& nbLines) override;
    void drawLabel(const nv::Rect& r, const char* text, const nv::Rect& rt, const int& nbLines, bool isHover,
                   int style) override;
    nv::Rect buttonRect(const nv::Rect& r, const char* text, nv::Rect& rt) override;
    void drawButton(const nv::Rect& r, const char* text, const nv::Rect& rt, bool isOn, bool isHover, bool isDown,
                    int style) override;
    nv::Rect checkRect(const nv::Rect& r, const char* text, nv::Rect& rt, nv::Rect& rc) override;
    void drawCheckButton(const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& rc, bool isOn,
                         bool isHover, bool isDown, int style) override;
    nv::Rect radioRect(const nv::Rect& r, const char* text, nv::Rect& rt, nv::Rect& rr) override;
    void drawRadioButton(const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& rr, bool isOn,
                         bool isHover, bool isDown, int style) override;
    nv::Rect horizontalSliderRect(const nv::Rect& r, nv::Rect& rs, float value, nv::Rect& rc) override;
    void drawHorizontalSlider(const nv::Rect& r, const nv::Rect& rs, float value, const nv::Rect& rc, bool isHover,
                              int style) override;
    nv::Rect itemRect(const nv::Rect& r, const char* text, nv::Rect& rt) override;
    void drawListItem(const nv::Rect& r, const char* text, const nv::Rect& rt, bool isSelected, bool isHover,
                      int style) override;
    nv::Rect listRect(const nv::Rect& r, int numOptions, const char* options[], nv::Rect& ri, nv::Rect& rt) override;
    void drawListBox(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& ri,
                     const nv::Rect& rt, int selected, int hovered, int style) override;
    nv::Rect comboRect(const nv::Rect& r, int numOptions, const char* options[], int selected, nv::Rect& rt,
                       nv::Rect& ra) override;
    nv::Rect comboOptionsRect(const nv::Rect& rCombo, int numOptions, const char* options[], nv::Rect& ri,
                              nv::Rect& rt) override;
    void drawComboBox(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& rt,
                      const nv::Rect& ra, int selected, bool isHover, bool isDown, int style) override;
    void drawComboOptions(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& ri,
                          const nv::Rect& rt, int selected, int hovered, bool isHover, bool isDown,
                          int style) override;
    nv::Rect lineEditRect(const nv::Rect& r, const char* text, nv::Rect& rt) override;
    void drawLineEdit(const nv::Rect& r, const char* text, const nv::TextSpan& shown, const nv::Rect& rt,
                      int caretPos, bool isDown, bool isHover, int style) override;
    nv::Rect panelRect(const nv::Rect& r, const char* text, nv::Rect& rt, nv::Rect& ra) override;
    void drawPanel(const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& ra, bool isUnfold,
                   bool isHover, bool isDown, int style) override;
    nv::Rect textureViewRect(const nv::Rect& r, nv::Rect& rt) override;
    void drawTextureView(const nv::Rect& r, int texture, const nv::Rect& rt, const nv::Rect& zoomRect,
                         int mipLevel, const float texelScale[4], const float texelOffset[4],
                         const int texelSwizzling[4], int style) override;
    int groupMargin() override { return 5; }
    int widgetSpacing() override { return 5; }
    int fontHeight() override { return 16; }
    int textLineWidth(const char* text) override;
    int textSize(const char* text, int& nbLines) override;
    int charIndexAt(const char* text, const int& x) override;
    void drawRectOutline(const nv::Rect& r) override;

private:
    PaintCall& record(PaintOp op, const nv::Rect& r, const char* text = nullptr);
    // A widget with an on state, a hover and a press: button, check, radio,
    // panel (a button has no inner rect).
    void recordToggle(PaintOp op, const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& inner,
                      bool isOn, bool isHover, bool isDown, int style);
    nv::GlyphWidths glyphs_{};
};
