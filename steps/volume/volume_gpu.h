// GL objects shared by every volume store: the 3-D slab texture and the six
// programs, made by the first store and kept until the process ends.
#pragma once

#include "gpu_util.h"

struct VolumeGpu {
    GLuint volumeTexture = 0;
    gpuProgram* minProjectionProgram = nullptr;
    gpuProgram* maxProjectionProgram = nullptr;
    gpuProgram* isoCrossingProgram = nullptr;
    gpuProgram* slabProgram = nullptr;
    gpuProgram* slicePlainProgram = nullptr;
    gpuProgram* sliceKnnProgram = nullptr;
    // The volume program chosen last.
    gpuProgram* currentVolumeProgram = nullptr;
};

// The shared objects, made on the first call.
VolumeGpu& volumeGpu();
