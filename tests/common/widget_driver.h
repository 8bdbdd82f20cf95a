// Whole widget passes (the control panel, the dialog) on a recording painter:
// finds the drawn widgets by their text and clicks them through the widget
// context the way the window toolkit delivers the mouse, one pass per event.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recording_painter.h"
#include "ui_context.h"

// A recording painter whose list boxes also record their rows (joined by
// newlines in the call's text), optionally measuring text as another painter
// does (the GL painter, for layouts that must match the real program's).
class PassPainter : public RecordingPainter {
public:
    explicit PassPainter(nv::UIPainter* metrics = nullptr) : metrics_(metrics) {}

    void drawListBox(const nv::Rect& r, int numOptions, const char* options[], const nv::Rect& ri,
                     const nv::Rect& rt, int selected, int hovered, int style) override;
    int textLineWidth(const char* text) override;
    int textSize(const char* text, int& nbLines) override;
    int charIndexAt(const char* text, const int& x) override;

private:
    nv::UIPainter* metrics_;
};

class WidgetDriver {
public:
    // Lends `painter` to the context for the driver's life; `pass` runs one
    // widget pass on the context.
    WidgetDriver(nv::UIContext& ui, PassPainter& painter, std::function<void()> pass);
    ~WidgetDriver();
    WidgetDriver(const WidgetDriver&) = delete;
    WidgetDriver& operator=(const WidgetDriver&) = delete;

    // One pass; the painter keeps only its calls.
    void pass();

    // The widget of the last pass (label, button, check button, list box)
    // whose text is exactly `text`, the n-th such; null when none.
    const PaintCall* find(const std::string& text, int nth = 0) const;
    // The first widget whose text starts with `prefix`; null when none.
    const PaintCall* findPrefix(const std::string& prefix) const;
    bool shows(const std::string& text) const { return find(text) != nullptr; }
    // Texts of the last pass's widgets of one kind, in drawing order.
    std::vector<std::string> texts(PaintOp op) const;
    // Rows of the n-th list box of the last pass.
    std::vector<std::string> listRows(int nth = 0) const;

    // Left press and release at the widget's centre, a pass after each and
    // one more for the redraw a change requests; the last pass thus shows
    // the new state. Fails the test when no such widget was drawn.
    void click(const std::string& text, int nth = 0);
    // The same at a point in the context's coordinates (y upward).
    void clickAt(int x, int y);
    void pressAt(int x, int y);
    void releaseAt(int x, int y);
    void moveTo(int x, int y);
    // Clicks row `row` (0 the top one) of the n-th list box.
    void clickListRow(int row, int nth = 0);

    nv::UIContext& ui;
    PassPainter& painter;

private:
    int windowY(int y) const { return ui.window.h - y; }

    nv::UIPainter* lent_;
    std::function<void()> pass_;
};
