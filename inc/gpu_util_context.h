// The process's one GPU context: the window, a neutral GL state, the copy
// program and a framebuffer object; context 0 of the handle table.
#pragma once

#include "gpu_util_gl.h"

class gpuProgram;
class Texture;

class GpuContext {
public:
    GpuContext();
    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    // One triangle strip over (-1, -1) .. (1, 1).
    void DrawQuad();
    // Binds t to unit 0 (made active first).
    void BindTexture(Texture* t);

    int* windowA = nullptr;  // set when "WINX" is not in the environment
    int* windowB = nullptr;  // set when it is
    gpuProgram* copyProgram = nullptr;
    Texture* currentTexture = nullptr;
    GLuint framebuffer = 0;
};

GpuContext* createGpuContext();
GpuContext* getGpuContext();
void destroyGpuContext();
void createGlutWindow(int* windowId);
void setupGpgpuState();
