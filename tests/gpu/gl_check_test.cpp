/*
 * Tests glErrorToString, which names each known GL error code and gives one fallback text for any
 * other code. Also tests checkGLError, which returns 0 and prints nothing when no error is
 * pending. Otherwise it prints a report line with the file, line and error name, followed by the
 * red, green and blue bit depths, and then throws that report line.
 */
#include <gtest/gtest.h>

#include <string>

#include "gpu_test_window.h"

namespace {

TEST(GlErrorToString, NamesEveryKnownCodeAndFallsBackForOthers)
{
    // Each known code has its own name. 0x0507, 1 and the largest unsigned value all get the
    // fallback text exactly as spelled.
    const struct {
        unsigned code;
        const char* text;
    } cases[] = {
        {0, "NO_ERROR"},
        {0x0500, "GL_INVALID_ENUM"},
        {0x0501, "GL_INVALID_VALUE"},
        {0x0502, "GL_INVALID_OPERATION"},
        {0x0503, "GL_STACK_OVERFLOW"},
        {0x0504, "GL_STACK_UNDERFLOW"},
        {0x0505, "GL_OUT_OF_MEMORY"},
        {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION_EXT"},
        {0x8031, "GL_TABLE_TOO_LARGE"},
        {0x0507, "UNKNOW ERROR"},
        {1, "UNKNOW ERROR"},
        {0xFFFFFFFFu, "UNKNOW ERROR"},
    };
    for (const auto& c : cases) EXPECT_STREQ(glErrorToString(c.code), c.text) << c.code;
}

TEST(CheckGLError, ReturnsZeroAndPrintsNothingWithoutAPendingError)
{
    testGpuContext();
    // Drains errors left by earlier GL calls so the check sees a clean state.
    while (glGetError() != GL_NO_ERROR) {
    }
    testing::internal::CaptureStdout();
    const int result = checkGLError("gpu_util", 643);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result, 0);
}

TEST(CheckGLError, ReportsThePendingErrorWithFileLineAndBitDepthsThenThrowsTheReportLine)
{
    testGpuContext();
    while (glGetError() != GL_NO_ERROR) {
    }
    glLineWidth(-1.0f);  // GL_INVALID_VALUE
    // The bit depths are queried before the check so the expected printout can be built from them.
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);

    testing::internal::CaptureStdout();
    std::string thrown;
    try {
        // The file argument appears in the report as given, relative prefix included.
        checkGLError("../../../inc/gpu_util", 808);
    } catch (const char* text) {
        thrown = text;
    }
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::string report = "glError in file ../../../inc/gpu_util @ line 808: GL_INVALID_VALUE\n";
    EXPECT_EQ(thrown, report);
    // The three depth lines use different padding after their names. The expected text must match
    // character for character.
    EXPECT_EQ(printed, report + "GL_RED_BITS      " + std::to_string(red) + "\nGL_GREEN_BITS  " +
                           std::to_string(green) + "\nGL_BLUE_BITS    " + std::to_string(blue) + "\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the reported error is consumed";
}

}  // namespace
