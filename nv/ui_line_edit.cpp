// The one-line text editor: focus, caret and the keys of a frame applied to
// the caller's buffer in place; a text wider than the edit shows the run
// around its caret.
#include <algorithm>
#include <cstring>

#include "line_edit_view.h"
#include "ui_context.h"
#include "ui_input_rules.h"

namespace nv {

namespace {

// Applies the frame's keys to text (n characters, at most maxLength) with
// the caret at ui.focusCaretPos; returns the new length.
int applyKeys(UIContext& ui, char* text, int n, int maxLength)
{
    int& caret = ui.focusCaretPos;
    // The caret may come from another widget's text: keep it inside this one.
    if (caret < 0 || caret > n) caret = n;
    for (int k = 0; k < ui.keyCount; ++k) {
        const unsigned char key = ui.keyBuffer[k];
        if (key == 13) {
            releaseFocus(ui);
            break;
        }
        if (key >= 0x80) {
            switch (key) {
            case KeyRight:
                if (caret < n) ++caret;
                break;
            case KeyHome:
                caret = 0;
                break;
            case KeyEnd:
                caret = n;
                break;
            case KeyInsert:
                break;
            default:  // left, and every other special key
                if (caret > 0) --caret;
                break;
            }
        } else if (key == 127) {
            if (caret < n) {
                std::memmove(text + caret, text + caret + 1, static_cast<size_t>(n - caret));
                --n;
            }
        } else if (key == 8) {
            if (caret > 0) {
                std::memmove(text + caret - 1, text + caret, static_cast<size_t>(n - caret + 1));
                --n;
                --caret;
            }
        } else if (key == 0) {
            // Ctrl+Space and unmapped keys arrive as 0: a NUL would cut the text.
        } else if (n < maxLength) {
            std::memmove(text + caret + 1, text + caret, static_cast<size_t>(n - caret));
            text[caret++] = static_cast<char>(key);
            ++n;
        }
    }
    text[n] = 0;
    return n;
}

// The run of text an edit shows: an edit of automatic width is as wide as
// its text (it grows from the next frame on when keys widened it).
TextSpan shownRun(UIContext& ui, const Rect& rect, const char* text, const Rect& rt, int caret)
{
    const int n = static_cast<int>(std::strlen(text));
    if (rect.w == 0) return TextSpan{0, n};
    if (caret == -1) return caretInView(*ui.painter, text, rt.w, n, n);
    return caretInView(*ui.painter, text, rt.w, ui.focusShownFrom, caret);
}

}  // namespace

bool UIContext::lineEdit(const Rect& rect, char* text, int maxTextLength, int* nbTextChars, int style)
{
    Rect rt;
    const Rect r = layoutRect(painter->lineEditRect(rect, text, rt));
    const bool down = focusInRect(r);
    const bool hover = mouseInRect(r);
    bool result = false;
    int caretShown = -1;
    if (down) {
        mouseCaptured = true;
        bool caretUnderClick = false;
        if (!hasFocus) {
            hasFocus = true;
            focusX = r.x;
            focusY = r.y;
            // A click lands in the run shown until now.
            focusShownFrom = shownRun(*this, rect, text, rt, -1).first;
            caretUnderClick = hover && leftPressed(*this);
        } else if (hover && leftPressed(*this)) {
            mouseButtons[0].x = focusX;
            mouseButtons[0].y = focusY;
            caretUnderClick = true;
        } else if (!hover && (leftPressed(*this) || leftReleased(*this))) {
            releaseFocus(*this);
        }
        if (caretUnderClick) {
            const int first = std::clamp(focusShownFrom, 0, static_cast<int>(std::strlen(text)));
            focusCaretPos = first + painter->charIndexAt(text + first, cursorX - rt.x - r.x);
        }
        caretShown = focusCaretPos;
        if (keyCount > 0) {
            const int n = applyKeys(*this, text, static_cast<int>(std::strlen(text)), maxTextLength);
            if (nbTextChars) *nbTextChars = n;
            result = true;
            caretShown = focusCaretPos;
        }
    }
    const TextSpan shown = shownRun(*this, rect, text, rt, caretShown);
    if (down && hasFocus) focusShownFrom = shown.first;
    painter->drawLineEdit(r, text, shown, rt, caretShown, down, hover, style);
    return result;
}

}  // namespace nv
