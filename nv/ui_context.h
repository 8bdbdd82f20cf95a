// The immediate-mode widget context: the input pushed in between frames, the
// layout stack of one frame, and the widgets (one call each per frame).
#pragma once

#include "ui_painter.h"
#include "ui_types.h"

namespace nv {

class UIContext {
public:
    explicit UIContext(UIPainter& painter);

    // Input, at any time between frames; each also records the cursor.
    void reshape(int w, int h);
    void mouseMotion(int x, int y);
    void setCursor(int x, int y);
    void keyboard(unsigned char key, int x, int y);
    // button 0 left, 1 middle, 2 right; isDown 1 press, 0 release; modifiers
    // as ButtonFlags (ModShift, ModAlt, ModCtrl).
    void mouse(int button, int isDown, int modifiers, int x, int y);

    // Frame.
    void begin();
    void end();

    // Groups, frames and panels; every begin has its end, in nesting order.
    void beginGroup(int flags = GroupLayoutVertical, const Rect& rect = nullRect);
    void endGroup();
    void beginFrame(int flags = GroupLayoutVertical, const Rect& rect = nullRect, int style = 0);
    void endFrame();
    bool beginPanel(Rect& rect, const char* text, bool* isUnfold, int flags = GroupLayoutVertical,
                    int style = 0);
    void endPanel();

    // Widgets.
    void label(const Rect& rect, const char* text, int style = 0);
    bool button(const Rect& rect, const char* text, bool* state = nullptr, int style = 0);
    bool checkButton(const Rect& rect, const char* text, bool* state, int style = 0);
    bool radioButton(int reference, const Rect& rect, const char* text, int* selected, int style = 0);
    bool horizontalSlider(const Rect& rect, float min, float max, float* value, int style = 0);
    bool listItem(int index, const Rect& rect, const char* text, int* selected, int style = 0);
    bool listBox(const Rect& rect, int numItems, const char* items[], int* selected, int style = 0);
    bool comboBox(const Rect& rect, int numOptions, const char* options[], int* selected, int style = 0);
    bool lineEdit(const Rect& rect, char* text, int maxTextLength, int* nbTextChars, int style = 0);
    void textureView(const Rect& rect, int texture, Rect& zoomRect, int mipLevel, const float texelScale[4],
                     const float texelOffset[4], const int texelSwizzling[4], int style = 0);

    // Placement and hit rules.
    Rect layoutRect(const Rect& r);
    // Where layoutRect would place r now; the group does not grow.
    Rect nextRect(const Rect& r) const;
    static bool containsPoint(const Rect& r, int px, int py);
    bool focusInRect(const Rect& r) const;
    bool mouseInRect(const Rect& r) const;

    UIPainter* painter;
    int groupIndex;
    Group groups[64];
    Rect window;
    int cursorX;
    int cursorY;
    ButtonState mouseButtons[3];
    unsigned char keyBuffer[32];
    int keyCount;
    int focusCaretPos;
    int focusX;
    int focusY;
    bool hasFocus;
    bool mouseCaptured;
    // First character that the focused line edit shows (its text may be
    // wider than it).
    int focusShownFrom;

private:
    // Groups opened beyond the 64-entry stack: ignored, and so are their ends.
    int excessGroups = 0;
};

}  // namespace nv
