/*
 * Opens a 10 × 10 GLUT window to own a GL context, sets fixed-function state for full-screen
 * passes over rectangle textures, and builds a copy program and a framebuffer object. One context
 * lives in the handle table under key 0, put there by createGpuContext, found by getGpuContext and
 * removed by destroyGpuContext. BindTexture binds on unit 0 and records the texture as current.
 */
#include <cstdlib>

#include <GL/freeglut.h>

#include "gpu_source_names.h"
#include "gpu_util_context.h"
#include "gpu_util_program.h"
#include "gpu_util_texture.h"
#include "handle_table.h"
#include "trace.h"

namespace {

// Positions pass through untransformed, so DrawQuad's corners at -1 and 1 span the whole viewport.
const char* const kCopyVertex =
    "void main()\n"
    "{\n"
    "    gl_Position = gl_Vertex;\n"
    "}\n";

// The rectangle texture is sampled at window pixel coordinates, not normalized ones, and scaled by
// Scale.
const char* const kCopyFragment =
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect Image;\n"
    "uniform float Scale;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2DRect(Image, gl_FragCoord.xy) * Scale;\n"
    "}\n";

}  // namespace

void createGlutWindow(int* windowId)
{
    static char programName[] = "single4";
    static char empty[] = "";
    // glutInit takes writable argc and argv; argc 1 lets it see only the program name.
    char* argv[] = {programName, empty, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(10, 10);
    glutInitWindowPosition(0, 0);
    *windowId = glutCreateWindow("glutFrame");
}

void setupGpgpuState()
{
    glColorMask(1, 1, 1, 1);
    // Depth writes and the depth test are both off, so passes never depend on or change depth.
    glDepthMask(0);
    glShadeModel(GL_FLAT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_LOGIC_OP);
    glDisable(GL_STENCIL_TEST);
    // Identity pixel transfer, so uploads and read-backs carry values unchanged.
    glPixelTransferi(GL_MAP_COLOR, 0);
    glPixelTransferi(GL_MAP_STENCIL, 0);
    glPixelTransferi(GL_RED_SCALE, 1);
    glPixelTransferi(GL_RED_BIAS, 0);
    glPixelTransferi(GL_GREEN_SCALE, 1);
    glPixelTransferi(GL_GREEN_BIAS, 0);
    glPixelTransferi(GL_BLUE_SCALE, 1);
    glPixelTransferi(GL_BLUE_BIAS, 0);
    glPixelTransferi(GL_ALPHA_SCALE, 1);
    glPixelTransferi(GL_ALPHA_BIAS, 0);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_MULTISAMPLE);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    // Alignment 1 reads rows of any width tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Projection maps 0..1 to the viewport for the fixed-function path.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

GpuContext::GpuContext()
{
    TRACE(this);
    // With WINX set the window id goes into windowB, else into windowA; only one is created, and
    // the destructor handles whichever is non-null.
    if (getenv("WINX")) {
        windowB = new int(0);
        createGlutWindow(windowB);
    } else {
        windowA = new int(0);
        createGlutWindow(windowA);
    }
    setupGpgpuState();
    try {
        copyProgram = new gpuProgram;
        copyProgram->Compile(kCopyVertex, kCopyFragment);
        glGenFramebuffersEXT(1, &framebuffer);
        // A pending GL error throws here and the catch below frees what the constructor made.
        checkGLError(kGpuHeaderName, 1261);
    } catch (...) {
        // The window stays open; the program and the id holders go.
        delete copyProgram;
        delete windowA;
        delete windowB;
        throw;
    }
}

GpuContext::~GpuContext()
{
    // An error from the deletion is reported and tear-down continues.
    glDeleteFramebuffersEXT(1, &framebuffer);
    try {
        checkGLError(kGpuHeaderName, 1270);
    } catch (const char*) {
        // Reported on stdout; tear-down goes on.
    }
    TRACE("~GpuContext");
    delete copyProgram;
    // Each window is destroyed before its id holder is freed; holders never set are skipped.
    for (int* holder : {windowA, windowB}) {
        if (!holder) continue;
        glutDestroyWindow(*holder);
        delete holder;
    }
}

void GpuContext::DrawQuad()
{
    // Strip order (-1,-1), (-1,1), (1,-1), (1,1) gives two triangles that cover the square.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-1, -1);
    glVertex2f(-1, 1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glEnd();
}

void GpuContext::BindTexture(Texture* t)
{
    // Unit 0 is made active first so the bind lands on it.
    glActiveTexture(GL_TEXTURE0);
    currentTexture = t;
    glBindTexture(t->target, t->glName());
}

GpuContext* createGpuContext()
{
    // Throws before anything is created when no table is installed.
    if (!handleTable) throw "createGpuContext: no handle table installed";
    // The new context goes in under key 0 and is read back through the same lookup callers use.
    handleTable->setContext(new GpuContext, 0);
    return getGpuContext();
}

GpuContext* getGpuContext()
{
    if (!handleTable) return nullptr;
    auto found = handleTable->contexts.find(0);
    return found == handleTable->contexts.end() ? nullptr : static_cast<GpuContext*>(found->second);
}

void destroyGpuContext()
{
    // The pointer is fetched before erasing the entry, then deleted; with no context it is null
    // and the delete does nothing.
    GpuContext* context = getGpuContext();
    if (handleTable) handleTable->eraseContext(0);
    delete context;
}
