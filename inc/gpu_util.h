// The GPU layer: GL check and entry points, GLSL programs, the GPU context and
// rectangle textures.
#pragma once

#include "gpu_util_context.h"
#include "gpu_util_gl.h"
#include "gpu_util_program.h"
#include "gpu_util_texture.h"
