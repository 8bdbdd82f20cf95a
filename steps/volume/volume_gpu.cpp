/*
 * Makes the GL objects that every store shares, once per process. These are a 3-D texture with
 * edge clamping and linear filtering, and six programs that pair the disk, slab and slice vertex
 * shaders with their fragment shaders. volumeGpu returns the single shared instance, so a GL
 * context must be current at its first call.
 */
#include "volume_gpu.h"

#include "volume_shaders.h"

namespace {

gpuProgram* compiled(const char* vertex, const char* fragment)
{
    gpuProgram* p = new gpuProgram;
    p->Compile(vertex, fragment);
    return p;
}

VolumeGpu makeVolumeGpu()
{
    VolumeGpu g;
    glGenTextures(1, &g.volumeTexture);
    glEnable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, g.volumeTexture);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_3D, 0);
    glDisable(GL_TEXTURE_3D);
    g.minProjectionProgram = compiled(kDiskVertexShader, kMinFragmentShader);
    g.maxProjectionProgram = compiled(kDiskVertexShader, kMaxFragmentShader);
    g.isoCrossingProgram = compiled(kDiskVertexShader, kCrossingFragmentShader);
    g.slabProgram = compiled(kSlabVertexShader, kSlabFragmentShader);
    g.slicePlainProgram = compiled(kSliceVertexShader, kSlicePlainFragmentShader);
    g.sliceKnnProgram = compiled(kSliceVertexShader, kSliceKnnFragmentShader);
    return g;
}

}  // namespace

VolumeGpu& volumeGpu()
{
    // A failed first build throws and is tried again by the next store.
    static VolumeGpu shared = makeVolumeGpu();
    return shared;
}
