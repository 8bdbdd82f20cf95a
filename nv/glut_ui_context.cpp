/*
 * Builds the GLUT widget context over a painter it allocates and deletes itself, and turns GLUT's
 * button state and modifier bits into the context's own. The painter subclass releases its display
 * lists, programs and text atlas texture on destruction, but only while a GLX context is current,
 * because GL calls need one.
 */
#include "glut_ui_context.h"

#include <GL/glut.h>
#include <GL/glx.h>

#include "gl_ui_painter.h"
#include "gpu_util_gl.h"

namespace nv {

namespace {

// The painter a GlutUIContext makes and owns: deleted through its own type.
class OwnedPainter final : public GLUIPainter {
public:
    // Gives the painter's GL objects back when its context is current.
    ~OwnedPainter()
    {
        if (!glXGetCurrentContext()) return;
        if (overlayList) glDeleteLists(overlayList, 1);
        if (beginStateList) glDeleteLists(beginStateList, 1);
        if (endStateList) glDeleteLists(endStateList, 1);
        // fontListBase heads a block of 128 lists, which are freed together.
        if (fontListBase) glDeleteLists(fontListBase, 128);
        if (widgetProgram) glDeleteProgram(widgetProgram);
        if (textureViewProgram) glDeleteProgram(textureViewProgram);
        if (batch.program) glDeleteProgram(batch.program);
        if (batch.text.texture) glDeleteTextures(1, &batch.text.texture);
    }
};

}  // namespace

// UIContext keeps a pointer to the new painter; ownsPainter tells the destructor to delete it.
GlutUIContext::GlutUIContext() : UIContext(*new OwnedPainter), ownsPainter(true) {}

GlutUIContext::~GlutUIContext()
{
    // If ownsPainter is cleared before destruction, the painter is left alive.
    if (ownsPainter) delete static_cast<OwnedPainter*>(painter);
}

void GlutUIContext::mouse(int button, int glutState, int glutModifiers, int x, int y)
{
    int modifiers = 0;
    if (glutModifiers & GLUT_ACTIVE_SHIFT) modifiers |= ModShift;
    if (glutModifiers & GLUT_ACTIVE_ALT) modifiers |= ModAlt;
    if (glutModifiers & GLUT_ACTIVE_CTRL) modifiers |= ModCtrl;
    // GLUT_DOWN gives 1 and any other state gives 0, the two values UIContext::mouse acts on.
    UIContext::mouse(button, glutState == GLUT_DOWN ? 1 : 0, modifiers, x, y);
}

}  // namespace nv
