/*
 * Tests gpuProgram. A compiled and linked program must draw with its uniforms, and destroying it
 * deletes the program and both shader objects. An unknown uniform prints a message at every call
 * and changes nothing. Broken vertex text, broken fragment text and a failed link each print their
 * info logs, echo the offending text and throw a fixed message. SetSource keeps its own copies of
 * the source text. readTextFile reads whole files byte for byte, and LoadSource reports a failed
 * second read. thrownBy wraps Compile with stdout capture and returns the thrown text, or an empty
 * string when nothing was thrown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include <GL/glx.h>

#include "gpu_test_window.h"

namespace {

// Passes positions through unchanged, so the quad's vertices reach the window directly.
const char* const kPassVertex = "void main() { gl_Position = gl_Vertex; }\n";
// With grey 1.0 the centre reads 255. With halve set to 1 it reads 0.5, about 128.
const char* const kGreyFragment =
    "uniform float grey;\n"
    "uniform int halve;\n"
    "void main() { float g = halve == 1 ? grey * 0.5 : grey; gl_FragColor = vec4(g, g, g, 1.0); }\n";
const char* const kBrokenText = "void main() { this is not glsl }\n";
// Compiles, but calls a function no stage defines: the link fails.
const char* const kUnlinkableFragment =
    "vec4 shade();\n"
    "void main() { gl_FragColor = shade(); }\n";

// Capture starts before Compile so the printed info logs and echoes are collected even when
// Compile throws.
std::string thrownBy(gpuProgram& p, const char* vertex, const char* fragment, std::string* printed)
{
    testing::internal::CaptureStdout();
    std::string thrown;
    try {
        p.Compile(vertex, fragment);
    } catch (const char* text) {
        thrown = text;
    }
    *printed = testing::internal::GetCapturedStdout();
    return thrown;
}

// Clears to blue, draws the quad and returns the red channel at the centre of the 32 by 32 window.
int greyAtCentre()
{
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    getGpuContext()->DrawQuad();
    return readPixel(16, 16)[0];
}

class Programs : public testing::Test {
protected:
    // Every test here uses a 32 by 32 window so the centre pixel is 16,16.
    void SetUp() override { testWindowSize(32, 32); }
};

TEST_F(Programs, CompiledProgramDrawsWithItsUniforms)
{
    gpuProgram p;
    std::string printed;
    EXPECT_EQ(thrownBy(p, kPassVertex, kGreyFragment, &printed), "");
    EXPECT_EQ(p.compiled, 1);
    EXPECT_NE(p.program, 0u);
    p.Bind();
    p.SetUniform("grey", 1.0f);
    p.SetUniform("halve", 0);
    EXPECT_EQ(greyAtCentre(), 255);
    p.SetUniform("halve", 1);
    EXPECT_NEAR(greyAtCentre(), 128, 1);
    p.Unbind();
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

// Object queries beyond the layer's entry points, fetched for the test.
GLboolean isObject(const char* query, GLuint name)
{
    using Query = GLboolean (*)(GLuint);
    // Resolved directly rather than through the layer. A function the driver lacks makes the query
    // return GL_FALSE.
    const Query fn = reinterpret_cast<Query>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(query)));
    return fn ? fn(name) : GL_FALSE;
}
bool isProgramObject(GLuint name) { return isObject("glIsProgram", name); }
bool isShaderObject(GLuint name) { return isObject("glIsShader", name); }

TEST_F(Programs, DestructionDeletesTheProgramAndBothShaders)
{
    // The handles are copied out so they can still be queried after p is destroyed at the end of
    // the block.
    GLhandleARB program = 0, vertex = 0, fragment = 0;
    {
        gpuProgram p;
        std::string printed;
        thrownBy(p, kPassVertex, kGreyFragment, &printed);
        program = p.program;
        vertex = p.vertexShader;
        fragment = p.fragmentShader;
        EXPECT_TRUE(isProgramObject(program));
        EXPECT_TRUE(isShaderObject(vertex));
        EXPECT_TRUE(isShaderObject(fragment));
    }
    EXPECT_FALSE(isProgramObject(program));
    EXPECT_FALSE(isShaderObject(vertex));
    EXPECT_FALSE(isShaderObject(fragment));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Programs, MissingUniformIsReportedAtEveryCallAndChangesNothing)
{
    gpuProgram p;
    std::string printed;
    thrownBy(p, kPassVertex, kGreyFragment, &printed);
    p.Bind();
    p.SetUniform("grey", 0.0f);
    p.SetUniform("halve", 0);
    testing::internal::CaptureStdout();
    // "gray" is not declared in the shader, so each of the two calls prints its own line.
    p.SetUniform("gray", 1.0f);
    p.SetUniform("gray", 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No such uniform named \"gray\"\nNo such uniform named \"gray\"\n");
    // Grey stays 0 from the earlier call, so the misspelt call changed no uniform.
    EXPECT_EQ(greyAtCentre(), 0);
    p.Unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Programs, BrokenVertexTextPrintsBothLogsEchoesTheTextAndThrows)
{
    gpuProgram p;
    std::string printed;
    // Both texts are compiled before the vertex error is thrown, which gives the two info logs
    // checked below.
    EXPECT_EQ(thrownBy(p, kBrokenText, kBrokenText, &printed), "gpuProgram::Compile Vert Error");
    EXPECT_EQ(p.program, 0u) << "no program object is created";
    // compiled is 1 even though Compile threw.
    EXPECT_EQ(p.compiled, 1);
    // Two info logs (vertex and fragment), then the echo and the message.
    size_t first = printed.find("InfoLog:\n");
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_NE(printed.find("InfoLog:\n", first + 1), std::string::npos) << printed;
    const std::string tail = std::string("\n") + kBrokenText + "\ngpuProgram::Compile Vert Error";
    // Guards the substr below against output shorter than the expected tail.
    ASSERT_GE(printed.size(), tail.size());
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
}

TEST_F(Programs, BrokenFragmentTextThrowsTheFragmentError)
{
    gpuProgram p;
    std::string printed;
    EXPECT_EQ(thrownBy(p, kPassVertex, kBrokenText, &printed), "gpuProgram::Compile Frag Error");
    const std::string tail = std::string("\n") + kBrokenText + "\ngpuProgram::Compile Frag Error";
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
}

TEST_F(Programs, LinkFailurePrintsTheProgramLogAndThrows)
{
    gpuProgram p;
    std::string printed;
    // Both shaders compile, so the program object exists and only the link fails.
    EXPECT_EQ(thrownBy(p, kPassVertex, kUnlinkableFragment, &printed), "gpuProgram::Link Error");
    EXPECT_NE(p.program, 0u);
    EXPECT_NE(printed.find("InfoLog:\n"), std::string::npos);
    // 22 is the length of "gpuProgram::Link Error".
    EXPECT_EQ(printed.substr(printed.size() - 22), "gpuProgram::Link Error");
}

TEST(ProgramSources, SetSourceKeepsOwnedCopiesOfTheLastPair)
{
    testGpuContext();
    gpuProgram p;
    std::string vertex = "first vertex", fragment = "first fragment";
    p.SetSource(vertex.c_str(), fragment.c_str());
    vertex = "second vertex";
    fragment = "second fragment";
    p.SetSource(vertex.c_str(), fragment.c_str());
    // Changing the caller's strings after the second SetSource must not reach the stored copies,
    // which hold the second pair.
    vertex[0] = fragment[0] = 'X';
    EXPECT_STREQ(p.vertexSource, "second vertex");
    EXPECT_STREQ(p.fragmentSource, "second fragment");
}

// mkstemp creates a unique file and fills in its name. The path is kept even if the open failed,
// and the destructor removes the file.
class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        char name[] = "/tmp/volmesh_text_XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            if (!content.empty()) {
                EXPECT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
            }
            close(fd);
        }
    }
    ~TempFile() { unlink(path.c_str()); }
    std::string path;
};

TEST(ReadTextFile, ReadsWholeFilesAndLeavesTheOutputAloneWhenItCannotOpen)
{
    // A CR LF pair and an embedded NUL in 6 bytes. All of them must come back unaltered, followed
    // by a terminator.
    const std::string binary("a\r\nb\0c", 6);
    const struct {
        std::string content;
    } cases[] = {{""}, {"void main() {}\n"}, {binary}};
    for (const auto& c : cases) {
        TempFile file(c.content);
        char* text = nullptr;
        ASSERT_EQ(readTextFile(&text, file.path.c_str()), 1);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, c.content.size()), c.content);
        EXPECT_EQ(text[c.content.size()], 0);
        delete[] text;
    }
    char sentinel = 0;
    // The pointer is aimed at a local so the test can see that a failed open leaves it untouched.
    char* text = &sentinel;
    EXPECT_EQ(readTextFile(&text, "/nonexistent/volmesh/shader.txt"), 0);
    EXPECT_EQ(text, &sentinel);
}

TEST(ReadTextFile, LoadSourceReportsTheSecondRead)
{
    testGpuContext();
    TempFile vertex("v"), fragment("f");
    gpuProgram p;
    EXPECT_EQ(p.LoadSource(vertex.path.c_str(), fragment.path.c_str()), 1);
    EXPECT_STREQ(p.vertexSource, "v");
    EXPECT_STREQ(p.fragmentSource, "f");
    // When the second file cannot be read, the result is 0 and the vertex text stays "v", but the
    // fragment source becomes null.
    EXPECT_EQ(p.LoadSource(vertex.path.c_str(), "/nonexistent/volmesh/f"), 0);
    EXPECT_STREQ(p.vertexSource, "v");
    EXPECT_EQ(p.fragmentSource, nullptr);
}

}  // namespace
