/*
 * Implements the recording painter. Each draw method appends a PaintCall to calls through record,
 * filling the fields that apply to that widget kind; tests then read them back with callsOf or
 * last. Each rect method hands its work to the shared nv geometry functions and passes *this, so
 * layout comes from the real widget code, measured with this painter's metrics. The text metrics
 * read only glyphs_, which setGlyphWidth fills with one width, so every measurement depends on
 * that width alone.
 */
#include "recording_painter.h"

#include "widget_geometry.h"

RecordingPainter::RecordingPainter(int glyphWidth)
{
    setGlyphWidth(glyphWidth);
}

void RecordingPainter::setGlyphWidth(int w)
{
    // Sets every entry, so all characters measure the same. Calls recorded earlier keep the rects
    // they were laid out with.
    for (int& g : glyphs_.width) g = w;
}

std::vector<PaintCall> RecordingPainter::callsOf(PaintOp op) const
{
    // Copies the matching calls in recording order; gives an empty vector when none match.
    std::vector<PaintCall> out;
    for (const PaintCall& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

const PaintCall* RecordingPainter::last(PaintOp op) const
{
    // Searches from the back, so the most recent call of that kind is returned. The pointer points
    // into calls and goes stale once another call is recorded.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->op == op) return &*it;
    return nullptr;
}

PaintCall& RecordingPainter::record(PaintOp op, const nv::Rect& r, const char* text)
{
    // With a null text the recorded text stays empty. The returned reference lets the caller fill
    // the fields for that kind, and it stays valid only until the next record.
    PaintCall c;
    c.op = op;
    c.r = r;
    if (text) c.text = text;
    calls.push_back(c);
    return calls.back();
}

void RecordingPainter::recordToggle(PaintOp op, const nv::Rect& r, const char* text, const nv::Rect& rt,
                                    const nv::Rect& inner, bool isOn, bool isHover, bool isDown, int style)
{
    // Shared by button, check, radio and panel; a button passes an empty inner rect.
    PaintCall& c = record(op, r, text);
    c.rt = rt;
    c.inner = inner;
    c.isOn = isOn;
    c.isHover = isHover;
    c.isDown = isDown;
    c.style = style;
}

void RecordingPainter::begin(const nv::Rect& window)
{
    record(PaintOp::Begin, window);
}

void RecordingPainter::end()
{
    // End has no rect, so a default one is stored.
    record(PaintOp::End, nv::Rect{});
}

void RecordingPainter::drawFrame(const nv::Rect& r, int margin, int style)
{
    PaintCall& c = record(PaintOp::Frame, r);
    c.margin = margin;
    c.style = style;
}

nv::Rect RecordingPainter::labelRect(const nv::Rect& r, const char* text, nv::Rect& rt, int& nbLines)
{
    // Passing *this makes the shared geometry measure text with this painter's font height and
    // glyph widths.
    return nv::labelGeometry(*this, r, text, rt, nbLines);
}

void RecordingPainter::drawLabel(const nv::Rect& r, const char* text, const nv::Rect& rt, const int& nbLines,
                                 bool isHover, int style)
{
    PaintCall& c = record(PaintOp::Label, r, text);
    c.rt = rt;
    c.nbLines = nbLines;
    c.isHover = isHover;
    c.style = style;
}

nv::Rect RecordingPainter::buttonRect(const nv::Rect& r, const char* text, nv::Rect& rt)
{
    return nv::buttonGeometry(*this, r, text, rt);
}

void RecordingPainter::drawButton(const nv::Rect& r, const char* text, const nv::Rect& rt, bool isOn, bool isHover,
                                  bool isDown, int style)
{
    recordToggle(PaintOp::Button, r, text, rt, nv::Rect{}, isOn, isHover, isDown, style);
}

nv::Rect RecordingPainter::checkRect(const nv::Rect& r, const char* text, nv::Rect& rt, nv::Rect& rc)
{
    return nv::checkGeometry(*this, r, text, rt, rc);
}

void RecordingPainter::drawCheckButton(const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& rc,
                                       bool isOn, bool isHover, bool isDown, int style)
{
    recordToggle(PaintOp::CheckButton, r, text, rt, rc, isOn, isHover, isDown, style);
}

nv::Rect RecordingPainter::radioRect(const nv::Rect& r, const char* text, nv::Rect& rt, nv::Rect& rr)
{
    // A radio button is laid out by the same geometry as a check button, so the two get identical
    // rects for the same inputs.
    return nv::checkGeometry(*this, r, text, rt, rr);
}

void RecordingPainter::drawRadioButton(const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& rr,
                                       bool isOn, bool isHover, bool isDown, int style)
{
    recordToggle(PaintOp::RadioButton, r, text, rt, rr, isOn, isHover, isDown, style);
}

nv::Rect RecordingPainter::horizontalSliderRect(const nv::Rect& r, nv::Rect& rs, float value, nv::Rect& rc)
{
    // Slider geometry takes no painter because it measures no text.
    return nv::sliderGeometry(r, rs, value, rc);
}

void RecordingPainter::drawHorizontalSlider(const nv::Rect& r, const nv::Rect& rs, float value, const nv::Rect& rc,
                                            bool isHover, int style)
{
    (void)value;
    // The value itself is not kept, only its effect on layout: the rail goes in inner and the knob
    // in knob.
    PaintCall& c = record(PaintOp::Slider, r);
    c.inner = rs;
    c.knob = rc;
    c.isHover = isHover;
    c.style = style;
}

nv::Rect RecordingPainter::itemRect(const nv::Rect& r, const char* text, nv::Rect& rt)
{
    return nv::itemGeometry(*this, r, text, rt);
}

void RecordingPainter::drawListItem(const nv::Rect& r, const char* text, const nv::Rect& rt, bool isSelected,
                                    bool isHover, int style)
{
    // Selection is stored in isOn, the same field toggles use.
    PaintCall& c = record(PaintOp::ListItem, r, text);
    c.rt = rt;
    c.isOn = isSelected;
    c.isHover = isHover;
    c.style = style;
}

nv::Rect RecordingPainter::listRect(const nv::Rect& r, int numOptions, const char* options[], nv::Rect& ri,
                                    nv::Rect& rt)
{
    return nv::listGeometry(*this, r, numOptions, options, ri, rt);
}

void RecordingPainter::drawListBox(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& ri,
                                   const nv::Rect& rt, int selected, int hovered, int style)
{
    (void)options;
    // The option texts are not recorded, only their number in count.
    PaintCall& c = record(PaintOp::ListBox, r);
    c.inner = ri;
    c.rt = rt;
    c.count = numOptions;
    c.selected = selected;
    c.hovered = hovered;
    c.style = style;
}

nv::Rect RecordingPainter::comboRect(const nv::Rect& r, int numOptions, const char* options[], int selected,
                                     nv::Rect& rt, nv::Rect& ra)
{
    (void)selected;
    // The selected index does not affect layout: the rect depends on the options only.
    return nv::comboGeometry(*this, r, numOptions, options, rt, ra);
}

nv::Rect RecordingPainter::comboOptionsRect(const nv::Rect& rCombo, int numOptions, const char* options[],
                                            nv::Rect& ri, nv::Rect& rt)
{
    return nv::comboOptionsGeometry(*this, rCombo, numOptions, options, ri, rt);
}

void RecordingPainter::drawComboBox(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& rt,
                                    const nv::Rect& ra, int selected, bool isHover, bool isDown, int style)
{
    // Records the shown option's text only when selected is a valid index; -1 or any index of
    // numOptions or more records "".
    PaintCall& c = record(PaintOp::ComboBox, r, selected >= 0 && selected < numOptions ? options[selected] : "");
    c.rt = rt;
    c.inner = ra;
    c.count = numOptions;
    c.selected = selected;
    c.isHover = isHover;
    c.isDown = isDown;
    c.style = style;
}

void RecordingPainter::drawComboOptions(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& ri,
                                        const nv::Rect& rt, int selected, int hovered, bool isHover, bool isDown,
                                        int style)
{
    (void)options;
    // As with the list box, only the number of options is kept.
    PaintCall& c = record(PaintOp::ComboOptions, r);
    c.inner = ri;
    c.rt = rt;
    c.count = numOptions;
    c.selected = selected;
    c.hovered = hovered;
    c.isHover = isHover;
    c.isDown = isDown;
    c.style = style;
}

nv::Rect RecordingPainter::lineEditRect(const nv::Rect& r, const char* text, nv::Rect& rt)
{
    return nv::lineEditGeometry(*this, r, text, rt);
}

void RecordingPainter::drawLineEdit(const nv::Rect& r, const char* text, const nv::TextSpan& shown,
                                    const nv::Rect& rt, int caretPos, bool isDown, bool isHover, int style)
{
    PaintCall& c = record(PaintOp::LineEdit, r, text);
    c.shownFirst = shown.first;
    // Cut from the stored copy of the text: for "abcdef" with first 2 and length 3, shownText is
    // "cde". A length that runs past the end is clipped by substr.
    c.shownText = c.text.substr(static_cast<size_t>(shown.first), static_cast<size_t>(shown.length));
    c.rt = rt;
    c.caretPos = caretPos;
    c.isDown = isDown;
    c.isHover = isHover;
    c.style = style;
}

nv::Rect RecordingPainter::panelRect(const nv::Rect& r, const char* text, nv::Rect& rt, nv::Rect& ra)
{
    return nv::panelGeometry(*this, r, text, rt, ra);
}

void RecordingPainter::drawPanel(const nv::Rect& r, const char* text, const nv::Rect& rt, const nv::Rect& ra,
                                 bool isUnfold, bool isHover, bool isDown, int style)
{
    // The fold state is stored in isOn and the fold cell in inner.
    recordToggle(PaintOp::Panel, r, text, rt, ra, isUnfold, isHover, isDown, style);
}

nv::Rect RecordingPainter::textureViewRect(const nv::Rect& r, nv::Rect& rt)
{
    return nv::textureViewGeometry(r, rt);
}

void RecordingPainter::drawTextureView(const nv::Rect& r, int texture, const nv::Rect& rt, const nv::Rect& zoomRect,
                                       int mipLevel, const float texelScale[4], const float texelOffset[4],
                                       const int texelSwizzling[4], int style)
{
    (void)mipLevel;
    (void)texelScale;
    (void)texelOffset;
    (void)texelSwizzling;
    // The texture id is stored in count and the zoom rect in inner. Mip level, scale, offset and
    // swizzling are not recorded.
    PaintCall& c = record(PaintOp::TextureView, r);
    c.rt = rt;
    c.inner = zoomRect;
    c.count = texture;
    c.style = style;
}

int RecordingPainter::textLineWidth(const char* text)
{
    // The text metrics use only glyphs_, so widths change only through setGlyphWidth.
    return nv::firstLineWidth(glyphs_, text);
}

int RecordingPainter::textSize(const char* text, int& nbLines)
{
    return nv::textBlockSize(glyphs_, text, nbLines);
}

int RecordingPainter::charIndexAt(const char* text, const int& x)
{
    return nv::charIndexAtOffset(glyphs_, text, x);
}

void RecordingPainter::drawRectOutline(const nv::Rect& r)
{
    // Only the rect is recorded for an outline.
    record(PaintOp::Outline, r);
}
