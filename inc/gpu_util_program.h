// One GLSL program of a vertex and a fragment shader (ARB_shader_objects).
#pragma once

#include "gpu_util_gl.h"

// Reads a whole file into a new zero-terminated buffer owned by the caller;
// 0 (and *out untouched) when the file cannot be opened.
int readTextFile(char** out, const char* path);

class gpuProgram {
public:
    gpuProgram() = default;
    ~gpuProgram();
    gpuProgram(const gpuProgram&) = delete;
    gpuProgram& operator=(const gpuProgram&) = delete;

    void SetSource(const char* vertexText, const char* fragmentText);
    int LoadSource(const char* vertexPath, const char* fragmentPath);
    // Builds the program; prints the info logs and throws on failure.
    void Compile(const char* vertexText, const char* fragmentText);
    void PrintInfoLog(GLhandleARB object);
    int GetUniformLocation(GLhandleARB programHandle, const char* name);

    // The setters act on the bound program.
    void SetUniform(const char* name, float value);
    void SetUniform(const char* name, int value);
    void SetUniformMatrix4(const char* name, const float* m);
    void Bind();
    void Unbind();

    int compiled = 0;
    GLhandleARB program = 0;
    GLhandleARB vertexShader = 0;
    GLhandleARB fragmentShader = 0;
    char* vertexSource = nullptr;
    char* fragmentSource = nullptr;

private:
    void releaseSources();
    GLint locate(const char* name);
};
