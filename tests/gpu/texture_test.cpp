/*
 * Checks the texture layer against a live GL context: the code-to-format table for small and big
 * drivers, the texture class that each code builds on the rectangle target, and TextureSet. Two
 * helpers bind a texture and read its level-0 or object parameters back from the driver, so each
 * check compares the C++ fields with what GL actually holds. Handle leaks are found by allocating
 * and freeing a handle before and after an action. A freed handle is handed out again first, so
 * getting the same value back shows the action kept no handle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "gpu_test_window.h"
#include "handle_table.h"

namespace {

// Binds the texture to its own target and asks for mip level 0 only. The texture stays bound
// afterwards, which later calls on the same target may see.
GLint levelParameter(const Texture& t, GLenum name)
{
    glBindTexture(t.target, t.glName());
    GLint value = 0;
    glGetTexLevelParameteriv(t.target, 0, name, &value);
    return value;
}

// Reads a per-object parameter such as a filter or wrap mode, as opposed to the per-level size and
// format read by levelParameter. It binds in the same way.
GLint parameter(const Texture& t, GLenum name)
{
    glBindTexture(t.target, t.glName());
    GLint value = 0;
    glGetTexParameteriv(t.target, name, &value);
    return value;
}

TEST(TextureFormats, FollowTheTableForSmallAndBigDrivers)
{
    // Short names keep the table in columns: L is linear filtering, N is nearest.
    const GLenum L = GL_LINEAR, N = GL_NEAREST;
    // Each row is one code with the driver size flag (big) and the format triple it must produce.
    // Some codes appear only once because only that flag is checked for them.
    const struct {
        int code;
        bool big;
        GLenum format, internalFormat, filter;
    } cases[] = {
        {1, false, GL_RED, GL_FLOAT_R16_NV, L},
        {1, true, GL_RED, GL_FLOAT_R16_NV, L},
        {2, true, GL_LUMINANCE, GL_LUMINANCE32F_ARB, L},
        {2, false, GL_RED, GL_FLOAT_R32_NV, N},
        {3, true, GL_LUMINANCE, GL_LUMINANCE32F_ARB, N},
        {3, false, GL_RED, GL_FLOAT_R32_NV, N},
        {4, false, GL_RGBA, GL_RGBA16F_ARB, L},
        {5, true, GL_RGBA, GL_RGBA16F_ARB, N},
        {6, true, GL_RGBA, GL_RGBA32F_ARB, L},
        {6, false, GL_RGBA, GL_FLOAT_RGBA32_NV, N},
        {7, true, GL_RGBA, GL_RGBA32F_ARB, N},
        {7, false, GL_RGBA, GL_FLOAT_RGBA32_NV, N},
        {8, false, GL_LUMINANCE, GL_LUMINANCE16, L},
        {9, true, GL_LUMINANCE, GL_LUMINANCE16, N},
        {10, false, GL_LUMINANCE, GL_LUMINANCE8, L},
        {12, false, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA16F_ARB, L},
        {13, false, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, L},
        {14, false, GL_LUMINANCE_ALPHA, GL_LUMINANCE16_ALPHA16, L},
        {15, false, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA32F_ARB, L},
    };
    // The code is streamed into each message so a failing row can be identified; the filter
    // message also names the flag, because the big and small rows of a code can differ only in
    // filter, as code 2 does.
    for (const auto& c : cases) {
        TextureFormat f;
        ASSERT_TRUE(textureFormatOf(c.code, c.big, f)) << c.code;
        EXPECT_EQ(f.format, c.format) << c.code;
        EXPECT_EQ(f.internalFormat, c.internalFormat) << c.code;
        EXPECT_EQ(f.filter, c.filter) << c.code << " big " << c.big;
    }
    // Codes below 1, above 15, and the gap at 11 have no table row and must be refused.
    for (int code : {-1, 0, 11, 16}) {
        TextureFormat f;
        EXPECT_FALSE(textureFormatOf(code, true, f)) << code;
    }
}

TEST(Textures, EveryClassAllocatesItsFormatOnTheRectangleTarget)
{
    testGpuContext();
    const struct {
        int code;
        const std::type_info& type;
    } cases[] = {
        {1, typeid(Texture1x16)},    {2, typeid(Texture1x32)},      {3, typeid(Texture1x32n)},
        {4, typeid(Texture4x16)},    {5, typeid(Texture4x16n)},     {6, typeid(Texture4x32)},
        {7, typeid(Texture4x32n)},   {8, typeid(Texture_u1x16)},    {9, typeid(Texture_u1x16n)},
        {10, typeid(Texture_u1x8)},  {12, typeid(Texture2x16)},     {13, typeid(Texture_u2x8)},
        {14, typeid(Texture_u2x16)}, {15, typeid(Texture2x32)},
    };
    // The maximum 3D texture size selects the big or small table column below: more than 512
    // counts as big.
    GLint max3d = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3d);
    for (const auto& c : cases) {
        // 17 by 5 are odd, unequal sizes, so swapped or rounded dimensions would show up in the
        // width and height checks.
        std::unique_ptr<Texture> t(newTextureOfCode(c.code, 17, 5));
        ASSERT_NE(t, nullptr) << c.code;
        // typeid on the dereferenced pointer gives the dynamic class, so this checks which
        // subclass the factory built.
        EXPECT_EQ(typeid(*t), c.type);
        TextureFormat f;
        textureFormatOf(c.code, max3d > 512, f);
        // When coreFloatFormatFor returns a nonzero core format it is the accepted alternative;
        // zero means no substitute, and the table's own format is expected.
        const GLenum expectedInternal =
            coreFloatFormatFor(f.internalFormat) ? coreFloatFormatFor(f.internalFormat) : f.internalFormat;
        // Drivers without the NV float formats get the core float ones.
        EXPECT_TRUE(t->internalFormat == f.internalFormat || t->internalFormat == expectedInternal) << c.code;
        EXPECT_EQ(t->target, static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
        EXPECT_EQ(t->format, f.format);
        EXPECT_EQ(t->filter, f.filter);
        EXPECT_EQ(levelParameter(*t, GL_TEXTURE_WIDTH), 17) << c.code;
        EXPECT_EQ(levelParameter(*t, GL_TEXTURE_HEIGHT), 5) << c.code;
        // The driver's internal format is compared with the object's own field rather than the
        // table, because the object may hold either of the two accepted formats.
        EXPECT_EQ(levelParameter(*t, GL_TEXTURE_INTERNAL_FORMAT), static_cast<GLint>(t->internalFormat)) << c.code;
        EXPECT_EQ(parameter(*t, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(f.filter));
        EXPECT_EQ(parameter(*t, GL_TEXTURE_MAG_FILTER), static_cast<GLint>(f.filter));
        EXPECT_EQ(parameter(*t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        // Checked once after all the queries, so an error from creating the texture or from any
        // readback fails this code.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.code;
    }
}

TEST(Textures, DestroyingFreesTheHandleAndTheGlName)
{
    testGpuContext();
    unsigned handle = 0;
    GLuint name = 0;
    {
        // The texture lives only in this block; its destructor runs at the closing brace, before
        // the checks below.
        Texture_u1x16 t(4, 4);
        handle = t.handle;
        name = t.glName();
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
    const unsigned next = Handle::alloc();
    EXPECT_EQ(next, handle) << "the freed handle is reused first";
    Handle::free(next);
}

TEST(Textures, AnOversizedTextureThrowsTheAllocationReportAndReleasesItsHandle)
{
    testGpuContext();
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &limit);
    // Allocating and freeing at once shows which handle the table would give next, without keeping
    // it.
    const unsigned before = Handle::alloc();
    Handle::free(before);
    testing::internal::CaptureStdout();
    std::string thrown;
    try {
        // One texel past the rectangle limit makes the allocation fail, and the constructor throws
        // a C string rather than an exception object.
        Texture_u1x16 t(limit + 1, 2);
    } catch (const char* text) {
        thrown = text;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(thrown, "glError in file ../../../inc/gpu_util @ line 808: GL_INVALID_VALUE\n");
    const unsigned after = Handle::alloc();
    // Getting the same handle back shows the failed constructor released the handle it had taken.
    EXPECT_EQ(after, before);
    Handle::free(after);
}

TEST(TextureSets, Code8HoldsOneLuminance16TextureAndASpare)
{
    GpuContext* c = testGpuContext();
    // Width 12, height 7, one texture, code 8, as the checks below confirm.
    TextureSet set(12, 7, 1, 8);
    EXPECT_EQ(set.program, c->copyProgram);
    ASSERT_EQ(set.textures.size(), 1u);
    // The spare is checked in the same way as the listed texture: same class, format, filter, wrap
    // and size.
    for (Texture* t : {set.textures[0], set.spare}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(typeid(*t), typeid(Texture_u1x16));
        EXPECT_EQ(levelParameter(*t, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE16);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(t->width, 12);
        EXPECT_EQ(t->height, 7);
    }
    // The spare is a separate allocation, not an alias of the first texture.
    EXPECT_NE(set.textures[0]->handle, set.spare->handle);
}

TEST(TextureSets, CodesWithoutAClassHoldOnlyNulls)
{
    testGpuContext();
    // 11 falls in the table's gap, and 0, 16 and -1 lie outside it. A set is still built with the
    // requested count, but filled with nulls.
    for (int code : {11, 0, 16, -1}) {
        const unsigned before = Handle::alloc();
        Handle::free(before);
        {
            // Scoped so the set is destroyed before the handle check, which therefore also covers
            // its destructor.
            TextureSet set(8, 8, 3, code);
            ASSERT_EQ(set.textures.size(), 3u) << code;
            for (Texture* t : set.textures) EXPECT_EQ(t, nullptr);
            EXPECT_EQ(set.spare, nullptr);
        }
        const unsigned after = Handle::alloc();
        EXPECT_EQ(after, before) << "no handle was taken for code " << code;
        Handle::free(after);
    }
}

TEST(TextureSets, CountZeroStillMakesTheSpareAndANegativeCountIsRefused)
{
    testGpuContext();
    // A count of zero gives no textures but still makes a spare; code 9 makes it a Texture_u1x16n.
    TextureSet empty(8, 8, 0, 9);
    EXPECT_TRUE(empty.textures.empty());
    ASSERT_NE(empty.spare, nullptr);
    EXPECT_EQ(typeid(*empty.spare), typeid(Texture_u1x16n));
    // Only the sign of the count differs from a valid set, so the throw is for the negative count.
    EXPECT_THROW(TextureSet(8, 8, -1, 8), const char*);
}

TEST(TextureSets, ConstructionResetsTheGlState)
{
    testGpuContext();
    // Depth testing and an identity projection are set first, so the reset done by the constructor
    // can be seen.
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    TextureSet set(4, 4, 1, 10);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Element 0 equal to 2 and element 12 equal to -1 are what an orthographic projection mapping
    // x from 0..1 onto -1..1 gives: 2/(1-0) and -(1+0)/(1-0).
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    EXPECT_FLOAT_EQ(p[12], -1.0f);
}

}  // namespace
