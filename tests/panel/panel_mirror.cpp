/*
 * Replays the widget pass twice: once through a recording painter that logs each paint call with
 * its rectangles, to find where a widget and its text sit, and once through the GL painter on a
 * cleared black window, reading the text rect back to learn which of its pixels come out white.
 * locate and controls use only the recording; widget adds the GL render; target turns a widget
 * centre into a top-down y. showsText compares a screenshot with that white mask. kHeight is the
 * window height every y flip here assumes.
 */
#include "panel_mirror.h"

#include <algorithm>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gpu_test_window.h"

namespace {

constexpr int kHeight = 900;

// A pixel counts as white only when all three channels are at least 250, so the dimmer edge pixels
// of glyphs fall out of the mask.
bool white(int r, int g, int b) { return r >= 250 && g >= 250 && b >= 250; }

}  // namespace

PassMirror::PassMirror(nv::UIContext& ui, std::function<void()> pass) : ui_(ui), pass_(std::move(pass)) {}

WidgetImage PassMirror::locate(const std::string& text)
{
    WidgetImage w;
    PassPainter recorder(ui_.painter);
    WidgetDriver driver(ui_, recorder, pass_);
    driver.pass();
    const PaintCall* c = driver.find(text);
    if (!c) return w;
    w.found = true;
    w.r = c->r;
    // The recorded text rect is relative to its widget; adding the widget origin gives window
    // pixels, e.g. a widget at x 100 with text at offset 8 puts the text at 108.
    w.rt = nv::Rect{c->r.x + c->rt.x, c->r.y + c->rt.y, c->rt.w, c->rt.h};
    return w;
}

WidgetImage PassMirror::widget(const std::string& text)
{
    WidgetImage w = locate(text);
    // Nothing found: no GL work is done and the mask stays empty.
    if (!w.found) return w;
    // The same pass through the GL painter on black, read back.
    testWindowSize(1024, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The state the program's frame leaves for its panel: no texturing (the
    // volume store enables its 3-D target when it is made), no lighting.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    pass_();
    const std::vector<unsigned char> pixels = readPixels(w.rt.x, w.rt.y, w.rt.w, w.rt.h);
    // Three bytes per pixel; the i + 2 guard drops a trailing partial pixel. The mask is indexed
    // row * width + column, as showsText reads it.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) w.white.push_back(white(pixels[i], pixels[i + 1], pixels[i + 2]));
    return w;
}

std::pair<int, int> PassMirror::target(const std::string& text)
{
    const WidgetImage w = widget(text);
    // Window y runs upward from the bottom, so the flip is kHeight - 1 - y: a widget at y 100 with
    // height 20 has its centre at 110 and X row 789.
    return {w.r.x + w.r.w / 2, kHeight - 1 - (w.r.y + w.r.h / 2)};
}

std::vector<nv::Rect> PassMirror::controls()
{
    const std::vector<PaintOp> kinds{PaintOp::Button,  PaintOp::CheckButton, PaintOp::RadioButton, PaintOp::Slider,
                                     PaintOp::ListBox, PaintOp::ComboBox,    PaintOp::LineEdit,    PaintOp::Panel};
    return controls(kinds);
}

std::vector<nv::Rect> PassMirror::controls(PaintOp op) { return controls(std::vector<PaintOp>{op}); }

std::vector<nv::Rect> PassMirror::controls(const std::vector<PaintOp>& kinds)
{
    PassPainter recorder(ui_.painter);
    WidgetDriver driver(ui_, recorder, pass_);
    driver.pass();
    std::vector<nv::Rect> rects;
    for (const PaintCall& c : recorder.calls)
        if (std::find(kinds.begin(), kinds.end(), c.op) != kinds.end()) rects.push_back(c.r);
    return rects;
}

bool showsText(const Screenshot& shot, const WidgetImage& w, bool exact)
{
    // A screenshot shorter than kHeight cannot hold the flipped rows, so it never matches.
    if (!w.found || shot.height < kHeight) return false;
    int lit = 0;
    for (int j = 0; j < w.rt.h; ++j)
        for (int i = 0; i < w.rt.w; ++i) {
            // Row j of the text rect, counted upward, maps to screenshot row kHeight - 1 - (rt.y +
            // j), counted from the top.
            const Rgb p = shot.at(w.rt.x + i, kHeight - 1 - (w.rt.y + j));
            const bool isWhite = white(p[0], p[1], p[2]);
            const bool expected = w.white[static_cast<size_t>(j) * w.rt.w + i];
            // A pixel the mask expects white but that is not white always fails; an unexpected
            // white pixel fails only when exact is set.
            if (expected ? !isWhite : isWhite && exact) return false;
            lit += expected;
        }
    // A mask with no white pixel never counts as shown.
    return lit > 0;
}
