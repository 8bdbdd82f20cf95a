// An in-process copy of the panel (or the dialog) of a program run: the same
// widget pass on a viewer put into the program's state, measured with the GL
// painter's font. It tells where a widget of the real window is and which of
// its text rect's pixels the GL painter draws white.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui_context.h"
#include "widget_driver.h"
#include "x_program.h"

struct WidgetImage {
    nv::Rect r;                // the widget, window pixels (y upward)
    nv::Rect rt;               // its text, window pixels
    std::vector<bool> white;   // text-rect pixels drawn white, rows bottom-up
    bool found = false;
};

class PassMirror {
public:
    // ui: the context the pass draws on (with its own GL painter); the window
    // is kWidth x kHeight.
    PassMirror(nv::UIContext& ui, std::function<void()> pass);

    // Where the widget with this text is, and its text as the GL painter draws it.
    WidgetImage widget(const std::string& text);
    // Only where it is (r, rt and found).
    WidgetImage locate(const std::string& text);
    // Its centre in X coordinates (y from the top).
    std::pair<int, int> target(const std::string& text);
    // Every control the pass draws (buttons, checks, sliders, lists, line
    // edits), window pixels (y upward).
    std::vector<nv::Rect> controls();
    // The controls of one kind.
    std::vector<nv::Rect> controls(PaintOp op);

private:
    // The widgets of these kinds, in drawing order.
    std::vector<nv::Rect> controls(const std::vector<PaintOp>& kinds);

    nv::UIContext& ui_;
    std::function<void()> pass_;
};

// True when the screenshot shows the widget's text: the same pixels of its
// text rect are white (with `exact` false: at least those pixels).
bool showsText(const Screenshot& shot, const WidgetImage& w, bool exact = true);
