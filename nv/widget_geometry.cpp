/*
 * Computes widget and part rectangles in the shape of the UIPainter rect queries. Each function
 * copies the caller's rect and fills an automatic (zero) width or height from measured text or a
 * fixed default. It writes part rects relative to the widget's origin. Text is measured through a
 * UIPainter's textLineWidth and textSize, and everything else uses a 3-pixel inset and 16-pixel
 * lines. Positions are left as given for layout to place, except for the combo's options list.
 */
#include "widget_geometry.h"

#include <algorithm>

namespace nv {

namespace {

constexpr int kInset = 3;       // text inset inside a widget
constexpr int kLineHeight = 16;  // one text line
// A list row: one line plus one inset, 19 pixels.
constexpr int kRowHeight = kLineHeight + kInset;

// A text cell at (3, 3): a given size leaves 3 pixels on each side, an
// automatic one takes the text's size.
void textCell(const Rect& r, int textWidth, int textHeight, Rect& out, Rect& rt)
{
    rt.x = rt.y = kInset;
    rt.w = r.w ? r.w - 2 * kInset : textWidth;
    rt.h = r.h ? r.h - 2 * kInset : textHeight;
    out.w = rt.w + 2 * kInset;
    out.h = rt.h + 2 * kInset;
}

// A text cell followed by a square cell (combo arrow, panel fold).
void textAndSquareCell(const Rect& r, int textWidth, Rect& out, Rect& rt, Rect& ra)
{
    // Example, automatic size with text 50 wide: rt {3,3,50,16}, out 75 by 22, and the square ra
    // {56,3,16,16} after the text. A given width gives up the square and three insets to them.
    rt.x = rt.y = kInset;
    rt.h = r.h ? r.h - 2 * kInset : kLineHeight;
    rt.w = r.w ? r.w - 3 * kInset - rt.h : textWidth;
    out.w = rt.w + rt.h + 3 * kInset;
    out.h = rt.h + 2 * kInset;
    ra = {rt.w + 2 * kInset, kInset, rt.h, rt.h};
}

}  // namespace

// 0 when there are no options.
int widestOption(UIPainter& metrics, int numOptions, const char* options[])
{
    int widest = 0;
    for (int i = 0; i < numOptions; ++i) widest = std::max(widest, metrics.textLineWidth(options[i]));
    return widest;
}

Rect labelGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt, int& nbLines)
{
    Rect out = r;
    const int w = metrics.textSize(text, nbLines);
    // 16 pixels for each line the painter counted.
    textCell(r, w, kLineHeight * nbLines, out, rt);
    return out;
}

Rect buttonGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt)
{
    Rect out = r;
    textCell(r, metrics.textLineWidth(text), kLineHeight, out, rt);
    return out;
}

Rect checkGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt, Rect& rc)
{
    Rect out = r;
    // A 12-pixel box at (5,5) with the text from x 22; an automatic width adds 22 before the text
    // and 3 after it.
    rc = {5, 5, 12, 12};
    rt.x = 22;
    rt.y = kInset;
    if (r.w == 0) {
        rt.w = metrics.textLineWidth(text);
        out.w = rt.w + 25;
    }
    if (r.h == 0) {
        rt.h = kLineHeight;
        out.h = kLineHeight + 2 * kInset;
    }
    return out;
}

Rect sliderGeometry(const Rect& r, Rect& rs, float value, Rect& rc)
{
    Rect out = r;
    if (out.w == 0) out.w = 206;
    if (out.h == 0) out.h = 22;
    // The knob is a square of side height minus 6, and the track is shorter by that side, so value
    // 1 puts the knob flush right. Width 206 and height 22 give side 16, track 190, and the knob
    // at 95 for 0.5.
    const int s = static_cast<int>(out.h - 6.0);
    rs = {0, kInset, out.w - s, s};
    rc = {static_cast<int>(rs.w * value), kInset, s, s};
    return out;
}

Rect itemGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt)
{
    Rect out = r;
    rt.x = rt.y = 0;
    rt.w = r.w ? r.w : metrics.textLineWidth(text);
    rt.h = r.h ? r.h : kLineHeight;
    out.w = rt.w;
    out.h = rt.h;
    return out;
}

Rect listGeometry(UIPainter& metrics, const Rect& r, int numOptions, const char* options[], Rect& ri, Rect& rt)
{
    Rect out = r;
    ri.x = ri.y = rt.x = rt.y = kInset;
    if (r.w) {
        ri.w = r.w - 2 * kInset;
        rt.w = ri.w - 2 * kInset;
    } else {
        rt.w = widestOption(metrics, numOptions, options);
        ri.w = rt.w + 2 * kInset;
        out.w = ri.w + 2 * kInset;
    }
    // A given height is shared among the rows: 66 pixels and 3 options give rows of 20 and text of
    // 17. Automatic, 3 options take 3*19+6 = 63.
    if (r.h) {
        // Without options the one row fills the box.
        ri.h = (r.h - 2 * kInset) / std::max(numOptions, 1);
        rt.h = ri.h - kInset;
    } else {
        rt.h = kLineHeight;
        ri.h = kRowHeight;
        out.h = kRowHeight * numOptions + 2 * kInset;
    }
    return out;
}

Rect comboGeometry(UIPainter& metrics, const Rect& r, int numOptions, const char* options[], Rect& rt, Rect& ra)
{
    Rect out = r;
    textAndSquareCell(r, r.w ? 0 : widestOption(metrics, numOptions, options), out, rt, ra);
    return out;
}

Rect comboOptionsGeometry(UIPainter& metrics, const Rect& rCombo, int numOptions, const char* options[], Rect& ri,
                          Rect& rt)
{
    Rect out = listGeometry(metrics, Rect{}, numOptions, options, ri, rt);
    out.x = rCombo.x;
    // Right below the combo, since y grows upward, with the left edges aligned.
    out.y = rCombo.y - out.h;
    return out;
}

Rect lineEditGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt)
{
    Rect out = r;
    // An automatic width is at least 100 pixels.
    textCell(r, r.w ? 0 : std::max(metrics.textLineWidth(text), 100), kLineHeight, out, rt);
    return out;
}

Rect panelGeometry(UIPainter& metrics, const Rect& r, const char* text, Rect& rt, Rect& ra)
{
    Rect out = r;
    textAndSquareCell(r, r.w ? 0 : metrics.textLineWidth(text), out, rt, ra);
    return out;
}

Rect textureViewGeometry(const Rect& r, Rect& rt)
{
    Rect out = r;
    if (out.w == 0) out.w = 200;
    if (out.h == 0) out.h = out.w;
    // Automatic size is 200 wide and square; the view keeps 5 pixels of border on each side.
    rt = {5, 5, out.w - 10, out.h - 10};
    return out;
}

}  // namespace nv
