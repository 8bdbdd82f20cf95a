/*
 * Compiles vertex and fragment text into ARB shader objects, links them into a program, prints
 * each info log, and sets uniforms by name on the bound program. Failures print and throw a const
 * char*. Source text can also be held as owned copies through SetSource or LoadSource, which free
 * the earlier copies first; the destructor frees them and deletes the GL objects.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gpu_source_names.h"
#include "gpu_util_program.h"

namespace {

// strlen + 1 copies the terminator too; new[] matches the delete[] in releaseSources.
char* copyText(const char* text)
{
    const size_t n = strlen(text) + 1;
    char* copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

GLint objectParameter(GLhandleARB object, GLenum name)
{
    GLint value = 0;
    glGetObjectParameterivARB(object, name, &value);
    return value;
}

[[noreturn]] void failCompile(const char* text, const char* message)
{
    printf("\n%s\n", text);
    printf("%s", message);
    throw message;
}

}  // namespace

// Returns 0 and leaves *out untouched when the file can't be opened; otherwise *out gets a new[]
// buffer the caller owns, terminated after the bytes actually read. A failing ftell gives -1,
// taken as 0, so the text is empty.
int readTextFile(char** out, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    long length = 0;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    if (length < 0) length = 0;
    fseek(file, 0, SEEK_SET);
    char* buffer = new char[static_cast<size_t>(length) + 1];
    const size_t got = fread(buffer, 1, static_cast<size_t>(length), file);
    buffer[got] = 0;
    fclose(file);
    *out = buffer;
    return 1;
}

gpuProgram::~gpuProgram()
{
    releaseSources();
    compiled = 0;
    // Each object is deleted only if it was created; zeroing them afterwards leaves no handle to
    // delete twice.
    if (program) glDeleteObjectARB(program);
    if (vertexShader) glDeleteObjectARB(vertexShader);
    if (fragmentShader) glDeleteObjectARB(fragmentShader);
    program = vertexShader = fragmentShader = 0;
    try {
        checkGLError(kGpuHeaderName, 390);
    } catch (const char*) {
        // Already reported on stdout; a destructor must not throw.
    }
}

void gpuProgram::releaseSources()
{
    delete[] vertexSource;
    delete[] fragmentSource;
    vertexSource = fragmentSource = nullptr;
}

void gpuProgram::SetSource(const char* vertexText, const char* fragmentText)
{
    // Freeing the old copies first keeps repeated calls from holding on to them.
    releaseSources();
    vertexSource = copyText(vertexText);
    fragmentSource = copyText(fragmentText);
}

int gpuProgram::LoadSource(const char* vertexPath, const char* fragmentPath)
{
    // The return value is the fragment file's result; a vertex file that can't be opened leaves
    // vertexSource null.
    releaseSources();
    readTextFile(&vertexSource, vertexPath);
    return readTextFile(&fragmentSource, fragmentPath);
}

// Compiles the text it is given, not the stored copies; compiled is set before any step can throw.
void gpuProgram::Compile(const char* vertexText, const char* fragmentText)
{
    compiled = 1;
    vertexShader = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    fragmentShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    glShaderSourceARB(vertexShader, 1, &vertexText, nullptr);
    glShaderSourceARB(fragmentShader, 1, &fragmentText, nullptr);

    glCompileShaderARB(vertexShader);
    checkGLError(kGpuSourceName, 786);
    const GLint vertexOk = objectParameter(vertexShader, GL_OBJECT_COMPILE_STATUS_ARB);
    // The log is printed before the status is acted on, so compiler messages show even when the
    // compile throws.
    PrintInfoLog(vertexShader);

    glCompileShaderARB(fragmentShader);
    checkGLError(kGpuSourceName, 791);
    const GLint fragmentOk = objectParameter(fragmentShader, GL_OBJECT_COMPILE_STATUS_ARB);
    PrintInfoLog(fragmentShader);

    // Both shaders are compiled before either failure throws; a vertex failure is reported first.
    if (!vertexOk) failCompile(vertexText, "gpuProgram::Compile Vert Error");
    if (!fragmentOk) failCompile(fragmentText, "gpuProgram::Compile Frag Error");

    program = glCreateProgramObjectARB();
    glAttachObjectARB(program, vertexShader);
    glAttachObjectARB(program, fragmentShader);
    glLinkProgramARB(program);
    checkGLError(kGpuSourceName, 818);
    const GLint linked = objectParameter(program, GL_OBJECT_LINK_STATUS_ARB);
    PrintInfoLog(program);
    // On a link failure the program and shaders stay held and are deleted by the destructor.
    if (!linked) {
        static const char* const kLinkError = "gpuProgram::Link Error";
        printf("%s", kLinkError);
        throw kLinkError;
    }
}

void gpuProgram::PrintInfoLog(GLhandleARB object)
{
    checkGLError(kGpuSourceName, 654);
    const GLint length = objectParameter(object, GL_OBJECT_INFO_LOG_LENGTH_ARB);
    checkGLError(kGpuSourceName, 657);
    // The length counts the terminator, so 0 or 1 means an empty log.
    if (length > 1) {
        char* log = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (!log) {
            static const char* const kNoMemory = "ERROR: Could not allocate InfoLog buffer\n";
            printf("%s", kNoMemory);
            throw kNoMemory;
        }
        GLsizei written = 0;
        glGetInfoLogARB(object, length, &written, log);
        // Terminates at the count written, or at the last byte when the driver reports more; with
        // length 40 and 39 written, log[39] becomes 0.
        log[written < length ? written : length - 1] = 0;
        printf("InfoLog:\n%s\n\n", log);
        free(log);
    }
    checkGLError(kGpuSourceName, 672);
}

// A missing uniform is reported but -1 is still returned; GL ignores uniform calls at location -1.
int gpuProgram::GetUniformLocation(GLhandleARB programHandle, const char* name)
{
    const GLint location = glGetUniformLocationARB(programHandle, name);
    if (location == -1) printf("No such uniform named \"%s\"\n", name);
    checkGLError(kGpuSourceName, 643);
    return location;
}

// Looks up names in this object's own program, without an error check.
GLint gpuProgram::locate(const char* name)
{
    const GLint location = glGetUniformLocationARB(program, name);
    if (location == -1) printf("No such uniform named \"%s\"\n", name);
    return location;
}

// Uniform calls act on the program in use, so Bind must come first.
void gpuProgram::SetUniform(const char* name, float value)
{
    glUniform1fARB(locate(name), value);
}

void gpuProgram::SetUniform(const char* name, int value)
{
    glUniform1iARB(locate(name), value);
}

void gpuProgram::SetUniformMatrix4(const char* name, const float* m)
{
    glUniformMatrix4fv(locate(name), 1, GL_FALSE, m);
}

void gpuProgram::Bind()
{
    glUseProgramObjectARB(program);
    checkGLError(kGpuHeaderName, 415);
}

void gpuProgram::Unbind()
{
    glUseProgramObjectARB(0);
    checkGLError(kGpuHeaderName, 422);
}
