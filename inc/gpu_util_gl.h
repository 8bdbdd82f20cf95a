// GL error check and the OpenGL entry points beyond version 1.1, looked up by
// name through GLX on their first call.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Reports the first pending GL error (stdout) and throws its report line; 0 when none.
int checkGLError(const char* file, int line);
const char* glErrorToString(unsigned error);

// Looks an OpenGL function up by name; glXGetProcAddressARB unless replaced.
using GpuProcResolver = void* (*)(const char* name);
// Installs a resolver (null restores the GLX one) and returns the previous one.
GpuProcResolver setGpuProcResolver(GpuProcResolver resolver);

extern "C" {
#define GPU_ENTRY(Ret, name, Params, Args) Ret name Params;
#define GPU_ENTRY_ONCE GPU_ENTRY
#include "gpu_util_entry_list.h"
#undef GPU_ENTRY_ONCE
#undef GPU_ENTRY
}
