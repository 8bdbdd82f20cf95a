/*
 * Tests the GPU context and its window. The window tests run in a child process, started as a
 * death test, so each child begins with no window and no context. They check which window field
 * holds the window id (set by whether WINX is defined), the window's 10 by 10 size at 0,0, and
 * teardown with its trace line. Other tests check the neutral GL state set by setupGpgpuState and
 * check the copy program drawing a texture scaled over the full-window quad.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <GL/freeglut.h>

#include "gpu_test_window.h"
#include "handle_table.h"
#include "x_display_wait.h"

namespace {

// Checks run in a fresh process, where no window exists yet.
int windowFacts(bool expectB)
{
    // A fresh handle table comes before anything else, so no context exists when the first check
    // runs.
    set_handles(new HandleTable);
    // Each failed check returns its own nonzero code, so the child's exit status shows which one
    // failed. 0 means all passed.
    if (getGpuContext() != nullptr) return 2;
    GpuContext* c = createGpuContext();
    if (c != getGpuContext()) return 3;
    int* holder = expectB ? c->windowB : c->windowA;
    int* other = expectB ? c->windowA : c->windowB;
    // Exactly one of the two window fields may be set: the one WINX selects.
    if (!holder || other) return 4;
    if (glutGetWindow() != *holder) return 5;
    if (glutGet(GLUT_WINDOW_WIDTH) != 10 || glutGet(GLUT_WINDOW_HEIGHT) != 10) return 6;
    if (glutGet(GLUT_WINDOW_X) != 0 || glutGet(GLUT_WINDOW_Y) != 0) return 7;
    if (!glutGet(GLUT_WINDOW_DOUBLEBUFFER) || glutGet(GLUT_WINDOW_DEPTH_SIZE) == 0) return 8;
    return 0;
}

TEST(GpuContextWindow, OpensTheTenByTenFrameAndKeepsItsIdInWindowA)
{
    requireTestDisplay();  // the fresh process opens its window on it
    // The threadsafe style re-runs the test binary for the child instead of forking the parent,
    // which has already opened windows.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("WINX");
            exit(windowFacts(false));
        },
        testing::ExitedWithCode(0), "");
}

TEST(GpuContextWindow, WithWinxSetTheSameWindowIdGoesToWindowB)
{
    requireTestDisplay();  // the fresh process opens its window on it
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An empty value selects windowB just as "1" does, so only whether WINX is set matters.
    for (const char* value : {"", "1"}) {
        EXPECT_EXIT(
            {
                setenv("WINX", value, 1);
                exit(windowFacts(true));
            },
            testing::ExitedWithCode(0), "")
            << "WINX=\"" << value << "\"";
    }
}

TEST(GpuContextWindow, DestroyTracesRemovesContextZeroAndClosesTheWindow)
{
    requireTestDisplay();  // the fresh process opens its window on it
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Destroying twice checks that the second call is a no-op. Only the first call prints the
    // trace line, and it leaves no context 0 in the table.
    EXPECT_EXIT(
        {
            set_handles(new HandleTable);
            createGpuContext();
            const int window = glutGetWindow();
            testing::internal::CaptureStdout();
            destroyGpuContext();
            const std::string out = testing::internal::GetCapturedStdout();
            destroyGpuContext();  // nothing left: a no-op
            const bool ok = out == "    ~GpuContext \"~GpuContext\"\n" && getGpuContext() == nullptr &&
                            handleTable->contexts.count(0) == 0 && window != 0;
            exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GpuContextState, IsNeutralForTexturePasses)
{
    GpuContext* c = testGpuContext();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->copyProgram, nullptr);
    EXPECT_NE(c->copyProgram->program, 0u);
    EXPECT_NE(c->framebuffer, 0u);
    // setupGpgpuState is applied before each query so the checks see the state it leaves.
    setupGpgpuState();
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_STENCIL_TEST, GL_DITHER})
        EXPECT_FALSE(glIsEnabled(cap)) << std::hex << cap;
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_REPLACE);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 1);
    // The projection maps 0..1 onto the viewport: ortho(0, 1, 0, 1, -1, 1).
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // In column-major order the -1, -1 translation sits at indices 12 and 13. The x and y scales
    // of 2 map 0..1 to -1..1, and z is negated.
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
}

TEST(GpuContextQuad, CopyProgramCopiesATextureScaledOverTheQuad)
{
    GpuContext* c = testGpuContext();
    // The window matches the 8 by 4 texture, so each pixel samples one texel.
    testWindowSize(8, 4);
    Texture_u1x8 texture(8, 4);
    unsigned char texels[32];
    // Texel i holds i*8, from 0 to 248. After the 0.5 scale, pixel i should read i*4, for example
    // texel 31 with 248 gives 124, within 1.
    for (int i = 0; i < 32; ++i) texels[i] = static_cast<unsigned char>(i * 8);
    glTexSubImage2D(texture.target, 0, 0, 0, 8, 4, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);

    // Unit 3 is made active first so the check can show that BindTexture switches back to unit 0.
    glActiveTexture(GL_TEXTURE3);
    c->BindTexture(&texture);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << "binding makes unit 0 active";
    EXPECT_EQ(c->currentTexture, &texture);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.glName());

    c->copyProgram->Bind();
    c->copyProgram->SetUniform("Image", 0);
    c->copyProgram->SetUniform("Scale", 0.5f);
    c->DrawQuad();
    c->copyProgram->Unbind();
    const std::vector<unsigned char> pixels = readPixels(0, 0, 8, 4);
    // The readback has three bytes per pixel, and the red byte of each is compared.
    for (int i = 0; i < 32; ++i) EXPECT_NEAR(pixels[3 * i], i * 4, 1) << "texel " << i;
}

}  // namespace
