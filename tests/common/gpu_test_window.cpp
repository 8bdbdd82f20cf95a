/*
 * Makes one GL context per test process, resizes its window and waits until the drawable really
 * has the new size, and reads pixels back from the back buffer. testGpuContext installs a handle
 * table when there is none, then creates the context on its first call only, and testWindowSize
 * calls it first so a resize always has a window. The resize wait pumps GLUT events, syncs with
 * the X server and probes the far corner pixel after clearing to green.
 */
#include "gpu_test_window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <stdexcept>
#include <string>

#include "handle_table.h"
#include "x_display_wait.h"

namespace {

// True when the pixel at the far corner reads back as the clear colour.
bool readableSize(int w, int h)
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Green can read back at (w - 1, h - 1) only once the drawable reaches that far, so this tells
    // whether the new size has taken.
    glReadPixels(w - 1, h - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return p[1] == 255;
}

void drawNothing() {}

GpuContext* makeContext()
{
    requireTestDisplay();
    GpuContext* context = createGpuContext();
    glutDisplayFunc(drawNothing);  // the event loop refuses a window without one
    return context;
}

}  // namespace

GpuContext* testGpuContext()
{
    if (!handleTable) set_handles(new HandleTable);
    // A function-local static, so the context is made once, after the handle table above exists.
    static GpuContext* context = makeContext();
    return context;
}

void testWindowSize(int w, int h)
{
    testGpuContext();
    glutReshapeWindow(w, h);
    // The drawable follows once the server has applied the new size.
    const bool applied = waitUntil(
        [&] {
            glutMainLoopEvent();
            glXWaitX();
            glutSwapBuffers();
            glViewport(0, 0, w, h);
            return readableSize(w, h);
        },
        kDisplaySeconds);
    if (!applied)
        throw std::runtime_error("the test window did not take the size " + std::to_string(w) + " x " +
                                 std::to_string(h));
    // The viewport and the read and draw buffers are set after the wait, so later drawing and
    // readPixels use the back buffer at the new size.
    glViewport(0, 0, w, h);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
}

std::vector<unsigned char> readPixels(int x, int y, int w, int h)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    // Rows are not padded: at the default alignment of 4, w = 5 gives 15-byte rows padded to 16,
    // which would write past the w * h * 3 bytes of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Rgb readPixel(int x, int y)
{
    const std::vector<unsigned char> p = readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
}
