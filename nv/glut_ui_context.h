// The widget context on GLUT's mouse conventions, owning its GL painter.
#pragma once

#include "ui_context.h"

namespace nv {

class GLUIPainter;

class GlutUIContext : public UIContext {
public:
    GlutUIContext();
    ~GlutUIContext();
    GlutUIContext(const GlutUIContext&) = delete;
    GlutUIContext& operator=(const GlutUIContext&) = delete;

    // glutState GLUT_DOWN or GLUT_UP; glutModifiers GLUT_ACTIVE_* bits.
    virtual void mouse(int button, int glutState, int glutModifiers, int x, int y);

    bool ownsPainter;
};

}  // namespace nv
