/*
 * PassPainter records like RecordingPainter, stores a list box's options as newline-joined text on
 * that box's call, and can measure text through another painter. WidgetDriver installs the painter
 * in a UIContext for its lifetime and runs the caller's pass on demand, clearing the recorded
 * calls first. It finds widgets in the last pass's calls by text and turns presses, releases and
 * moves into context mouse events. Each event is followed by its own pass.
 */
#include "widget_driver.h"

#include <gtest/gtest.h>

void PassPainter::drawListBox(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& ri,
                              const nv::Rect& rt, int selected, int hovered, int style)
{
    // The base call must run first so that calls.back() is this list box's record.
    RecordingPainter::drawListBox(r, numOptions, options, ri, rt, selected, hovered, style);
    std::string rows;
    // Options "a" and "b" give the text "a\nb".
    for (int i = 0; i < numOptions; ++i) rows += (i ? "\n" : "") + std::string(options[i]);
    calls.back().text = rows;
}

int PassPainter::textLineWidth(const char* text)
{
    // Falls back to the recording painter's own measure when no metrics painter was given.
    return metrics_ ? metrics_->textLineWidth(text) : RecordingPainter::textLineWidth(text);
}

int PassPainter::textSize(const char* text, int& nbLines)
{
    return metrics_ ? metrics_->textSize(text, nbLines) : RecordingPainter::textSize(text, nbLines);
}

int PassPainter::charIndexAt(const char* text, const int& x)
{
    return metrics_ ? metrics_->charIndexAt(text, x) : RecordingPainter::charIndexAt(text, x);
}

WidgetDriver::WidgetDriver(nv::UIContext& ui, PassPainter& painter, std::function<void()> pass)
    : ui(ui), painter(painter), lent_(ui.painter), pass_(std::move(pass))
{
    // The context's painter is saved in lent_ first so the destructor can put it back.
    ui.painter = &painter;
}

WidgetDriver::~WidgetDriver() { ui.painter = lent_; }

void WidgetDriver::pass()
{
    // Clearing first means find, texts and listRows see only the calls of this pass.
    painter.calls.clear();
    pass_();
}

namespace {

bool isWidget(PaintOp op)
{
    return op == PaintOp::Label || op == PaintOp::Button || op == PaintOp::CheckButton || op == PaintOp::ListBox ||
           op == PaintOp::LineEdit;
}

}  // namespace

const PaintCall* WidgetDriver::find(const std::string& text, int nth) const
{
    for (const PaintCall& c : painter.calls)
        if (isWidget(c.op) && c.text == text && nth-- == 0) return &c;
    return nullptr;
}

const PaintCall* WidgetDriver::findPrefix(const std::string& prefix) const
{
    for (const PaintCall& c : painter.calls)
        if (isWidget(c.op) && c.text.compare(0, prefix.size(), prefix) == 0) return &c;
    return nullptr;
}

std::vector<std::string> WidgetDriver::texts(PaintOp op) const
{
    std::vector<std::string> out;
    for (const PaintCall& c : painter.calls)
        if (c.op == op) out.push_back(c.text);
    return out;
}

std::vector<std::string> WidgetDriver::listRows(int nth) const
{
    std::vector<std::string> rows;
    for (const PaintCall& c : painter.calls) {
        if (c.op != PaintOp::ListBox || nth-- != 0) continue;
        size_t start = 0;
        // c.count rows are taken; each newline ends one row and the last runs to the end of the
        // text.
        for (int i = 0; i < c.count; ++i) {
            const size_t end = c.text.find('\n', start);
            rows.push_back(c.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end + 1;
        }
        break;
    }
    return rows;
}

void WidgetDriver::click(const std::string& text, int nth)
{
    const PaintCall* c = find(text, nth);
    if (!c) {
        ADD_FAILURE() << "no widget \"" << text << "\" in the last pass";
        return;
    }
    const nv::Rect r = c->r;
    // The centre of the recorded rect, in the context's y-up coordinates.
    clickAt(r.x + r.w / 2, r.y + r.h / 2);
}

void WidgetDriver::clickAt(int x, int y)
{
    // Press and release each run a pass, and clickAt runs a third.
    pressAt(x, y);
    releaseAt(x, y);
    pass();
}

void WidgetDriver::pressAt(int x, int y)
{
    // The motion comes before the button so the context sees the pointer over the point. windowY
    // flips y: in a window 600 high, y = 100 becomes 500.
    ui.mouseMotion(x, windowY(y));
    ui.mouse(0, 1, 0, x, windowY(y));
    pass();
}

void WidgetDriver::releaseAt(int x, int y)
{
    ui.mouseMotion(x, windowY(y));
    ui.mouse(0, 0, 0, x, windowY(y));
    pass();
}

void WidgetDriver::moveTo(int x, int y)
{
    ui.mouseMotion(x, windowY(y));
    pass();
}

void WidgetDriver::clickListRow(int row, int nth)
{
    for (const PaintCall& c : painter.calls) {
        if (c.op != PaintOp::ListBox || nth-- != 0) continue;
        // Rows from the top, each inner.h high, inside a margin of inner.y.
        const nv::Rect r = c.r;
        // With r.y 10, r.h 100, inner.y 4, inner.h 20 and row 1: 10 + 100 − 4 − 20 − 10 = 76.
        clickAt(r.x + r.w / 2, r.y + r.h - c.inner.y - row * c.inner.h - c.inner.h / 2);
        return;
    }
    ADD_FAILURE() << "no list box " << nth << " in the last pass";
}
