/*
 * Tests the layer that resolves GL entry points by name through a replaceable resolver. Each test
 * installs a counting resolver, which records how often each name is looked up and can refuse one
 * chosen name, and restores the previous resolver afterwards. The tests show that a resolved
 * function is looked up only on its first call, and that its calls reach the driver. They also
 * show that a refused function throws text naming it and is looked up again on its next call.
 */
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cstring>
#include <map>
#include <string>

#include "gpu_test_window.h"

namespace {

// Lookup count per name, cleared in SetUp. It is global because the resolver is a plain function
// pointer with no context argument.
std::map<std::string, int> lookups;
// When non-null, the resolver answers null for this one name and real pointers for all others.
const char* refusedName = nullptr;

// Counts the request before refusing or delegating, so refused lookups are counted too.
void* countingResolver(const char* name)
{
    ++lookups[name];
    if (refusedName && strcmp(name, refusedName) == 0) return nullptr;
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

class EntryPoints : public testing::Test {
protected:
    // The context is created first so the real resolver has a current context to answer for. The
    // previous resolver is kept for TearDown.
    void SetUp() override
    {
        testGpuContext();
        lookups.clear();
        refusedName = nullptr;
        previous = setGpuProcResolver(countingResolver);
    }
    // Restores the saved resolver so later tests resolve through it again.
    void TearDown() override { setGpuProcResolver(previous); }
    GpuProcResolver previous = nullptr;
};

TEST_F(EntryPoints, AreLookedUpByNameOnTheFirstCallOnly)
{
    // Nothing else in this process calls these.
    glMultiTexCoord2f(GL_TEXTURE0, 0.25f, 0.5f);
    // A count of 1 after the first call, unchanged by the next two, shows the pointer is cached
    // after one lookup.
    EXPECT_EQ(lookups["glMultiTexCoord2f"], 1);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
    EXPECT_EQ(lookups["glMultiTexCoord2f"], 1);

    // Kept in a once-initialised local: one lookup, ever.
    glBlendEquation(GL_FUNC_ADD);
    glBlendEquation(GL_MAX);
    EXPECT_EQ(lookups["glBlendEquation"], 1);
    GLint equation = 0;
    // Reading back GL_MAX shows the cached pointer forwards its argument to the driver.
    glGetIntegerv(GL_BLEND_EQUATION, &equation);
    EXPECT_EQ(equation, GL_MAX);
    // Puts back the default equation so later tests blend normally.
    glBlendEquation(GL_FUNC_ADD);

    GLuint buffers[2] = {0, 0};
    glGenBuffersARB(2, buffers);
    EXPECT_NE(buffers[0], 0u);
    glDeleteBuffersARB(2, buffers);
    glGenBuffersARB(1, buffers);
    glDeleteBuffersARB(1, buffers);
    // Each entry point keeps its own count: one lookup apiece despite two generate and two delete
    // calls.
    EXPECT_EQ(lookups["glGenBuffersARB"], 1);
    EXPECT_EQ(lookups["glDeleteBuffersARB"], 1);
}

TEST_F(EntryPoints, CallsReachTheDriver)
{
    glActiveTexture(GL_TEXTURE2);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE2);
    glActiveTexture(GL_TEXTURE0);

    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    const float values[4] = {1, 2, 3, 4};
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, sizeof values, values, GL_STATIC_DRAW_ARB);
    // Mapping and reading the fourth float back shows the buffer calls moved the data through the
    // driver.
    const float* mapped = static_cast<const float*>(glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped[3], 4.0f);
    EXPECT_EQ(glUnmapBufferARB(GL_ARRAY_BUFFER_ARB), GL_TRUE);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDeleteBuffersARB(1, &buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EntryPoints, AMissingFunctionIsReportedByNameAndLookedUpAgainLater)
{
    refusedName = "glProgramParameteriEXT";
    // Both attempts throw while the name is refused, and each throw names the function.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string thrown;
        try {
            glProgramParameteriEXT(0, 0, 0);
        } catch (const char* text) {
            thrown = text;
        }
        EXPECT_NE(thrown.find("glProgramParameteriEXT"), std::string::npos) << thrown;
    }
    // Two lookups for two calls show a null result is not cached.
    EXPECT_EQ(lookups["glProgramParameteriEXT"], 2) << "a null pointer is looked up again";

    refusedName = nullptr;
    glProgramParameteriEXT(0, GL_GEOMETRY_VERTICES_OUT_EXT, 3);  // found now: an error, not a crash
    EXPECT_EQ(lookups["glProgramParameteriEXT"], 3);
    // Drains every pending error the parameter call may have raised, so later tests start with
    // none.
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace
