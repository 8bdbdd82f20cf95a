// File names the GL error reports of the GPU layer carry.
#pragma once

constexpr const char* kGpuSourceName = "gpu_util";
constexpr const char* kGpuHeaderName = "../../../inc/gpu_util";
