/*
 * Turns a pending GL error into a report naming the caller's file and line, prints the colour bit
 * depths of the framebuffer, and throws the report text as a const char*; with no error pending it
 * returns 0.
 */
#include <cstdio>

#include "gpu_util_gl.h"

const char* glErrorToString(unsigned error)
{
    switch (error) {
    case 0: return "NO_ERROR";
    case 0x0500: return "GL_INVALID_ENUM";
    case 0x0501: return "GL_INVALID_VALUE";
    case 0x0502: return "GL_INVALID_OPERATION";
    case 0x0503: return "GL_STACK_OVERFLOW";
    case 0x0504: return "GL_STACK_UNDERFLOW";
    case 0x0505: return "GL_OUT_OF_MEMORY";
    case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION_EXT";
    case 0x8031: return "GL_TABLE_TOO_LARGE";
    default: return "UNKNOW ERROR";
    }
}

int checkGLError(const char* file, int line)
{
    // One report at a time: the next report overwrites the thrown text.
    static char report[256];
    // glGetError hands back and clears one error flag, so only that one is reported per call.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return 0;
    snprintf(report, sizeof report, "glError in file %s @ line %d: %s\n", file, line, glErrorToString(error));
    printf("%s", report);
    GLint bits = 0;
    glGetIntegerv(GL_RED_BITS, &bits);
    printf("GL_RED_BITS      %d\n", bits);
    glGetIntegerv(GL_GREEN_BITS, &bits);
    printf("GL_GREEN_BITS  %d\n", bits);
    glGetIntegerv(GL_BLUE_BITS, &bits);
    printf("GL_BLUE_BITS    %d\n", bits);
    // The thrown pointer points into the static buffer, so it stays valid after unwinding until
    // the next report.
    throw static_cast<const char*>(report);
}
