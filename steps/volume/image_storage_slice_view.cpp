/*
 * Draws the current slice into a square viewport at the right edge of the window and marks the
 * given world points that fall on that slice. The slice may first be wavelet-denoised on the CPU
 * and then filtered by the KNN shader. The slice's samples are uploaded to the slice texture on
 * each draw. The denoiser's float buffers are sized on first use and reused while the slice size
 * stays the same.
 */
#include <GL/freeglut.h>

#include "gpu_util.h"
#include "image_storage.h"
#include "volume_gpu.h"
#include "volume_index.h"

namespace {

// The denoiser's buffers for slices of n samples, made on first use.
void sizeDenoiserBuffers(ImageStorage& s, size_t n)
{
    // The size of slice16 stands for all four buffers, and they are resized together.
    if (s.slice16.size() == n) return;
    for (std::vector<float>& buffer : s.sliceF) buffer.resize(n);
    s.slice16.resize(n);
}

// The current slice through the denoiser, as samples for upload.
const uint16_t* denoisedSlice(ImageStorage& s, const uint16_t* samples)
{
    const size_t n = size_t(s.dataX) * size_t(s.dataY);
    sizeDenoiserBuffers(s, n);
    float* image = s.sliceF[0].data();
    // Samples are centred on zero by subtracting 32768 before denoising, and they are shifted back
    // afterwards.
    for (size_t i = 0; i < n; ++i) image[i] = static_cast<float>(samples[i]) - 32768.0f;
    float* buffers[3] = {s.sliceF[0].data(), s.sliceF[1].data(), s.sliceF[2].data()};
    waveletDenoise(buffers, static_cast<unsigned>(s.dataX), static_cast<unsigned>(s.dataY), s.waveletFactor,
                   s.waveletLow, static_cast<unsigned>(s.waveletLevels));
    uint16_t* out = s.slice16.data();
    for (size_t i = 0; i < n; ++i) {
        // Truncated toward zero, low 16 bits kept; NaN and huge values wrap to 0.
        const float v = image[i] + 32768.0f;
        // The range test keeps the conversion to int64 defined. For example, 70000.7 truncates to
        // 70000, which wraps to 4464 in 16 bits.
        const int64_t whole = (v > -9.2e18f && v < 9.2e18f) ? static_cast<int64_t>(v) : 0;
        out[i] = static_cast<uint16_t>(whole);
    }
    return out;
}

void setSliceUniforms(ImageStorage& s, gpuProgram& p, float scale, float level)
{
    p.SetUniform("scale", scale);
    p.SetUniform("level", level);
    p.SetUniform("imageS", static_cast<float>(s.dataY) / static_cast<float>(s.viewHeight));
    p.SetUniform("imageH", static_cast<float>(s.dataY));
    p.SetUniform("offset", static_cast<float>(s.viewWidth - s.viewHeight));
}

}  // namespace

void ImageStorage::drawSliceView(const std::vector<nv::vec3>& points)
{
    if (viewHeight == 0 || viewWidth == 0 || !show2D) return;
    if (!sliceReady()) return;  // no complete series to show
    VolumeGpu& gpu = volumeGpu();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();

    // sliceReady guarantees that currentSlice indexes images and that the texture is dataX x
    // dataY, which the upload below relies on.
    const uint16_t* samples = images[size_t(currentSlice)]["data"].rCa().ptr<uint16_t>();
    if (waveletOn && waveletLevels > 0) samples = denoisedSlice(*this, samples);

    Texture* t = sliceTexture->textures[0];
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(t->target, t->glName());
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are tightly packed (alignment 1, no row length), so odd widths upload correctly; the
    // previous client state is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(t->target, 0, 0, 0, t->width, t->height, t->format, GL_UNSIGNED_SHORT, samples);
    glPopClientAttrib();

    glViewport(viewWidth - viewHeight, 0, viewHeight, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glLoadIdentity();
    const double aspect = static_cast<double>(dataY) / static_cast<double>(dataX);
    // The ratio of height to width sets the vertical extent, so a 512 x 256 slice spans y in
    // [-0.5, 0.5].
    glOrtho(-1, 1, -aspect, aspect, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // A window of 0 means the full 16-bit range, which avoids dividing by zero. level is scaled to
    // the texture's 0-to-1 range plus one half, so level 0 gives 0.5.
    const float scale = window == 0 ? 65535.0f : 65535.0f / static_cast<float>(window);
    const float levelUniform = static_cast<float>(level) / 65535.0f + 0.5f;
    gpuProgram& program = knnOn ? *gpu.sliceKnnProgram : *gpu.slicePlainProgram;
    program.Bind();
    if (knnOn) {
        program.SetUniform("bImage", knnShowResidual ? 0.0f : 1.0f);
        setSliceUniforms(*this, program, scale, levelUniform);
        program.SetUniform("KNN_WEIGHT_THRESHOLD", knnWeightThreshold);
        program.SetUniform("KNN_LERP_THRESHOLD", knnLerpThreshold);
        program.SetUniform("lerpC", 0.2f);
        program.SetUniform("knn_window_radius", knnRadius);
        // The window side is 2r+1: radius 3 gives 7 x 7, so INV_KNN_WINDOW_AREA is 1/49.
        const float side = static_cast<float>(2 * knnRadius + 1);
        program.SetUniform("INV_KNN_WINDOW_AREA", 1.0f / (side * side));
        program.SetUniform("Noise", 1.0f / knnNoise);
    } else {
        setSliceUniforms(*this, program, scale, levelUniform);
    }
    GpuContext* context = getGpuContext();
    context->BindTexture(t);
    program.SetUniform("Image", 0);
    context->DrawQuad();
    program.Unbind();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);

    nv::matrix4 m;
    for (int i = 0; i < 16; ++i) m._array[i] = voxelToWorld[i];
    // Each point goes to voxel space and is drawn only when its slice index is the current one.
    // The cube sits at the voxel's corner mapped to [-1, 1] with y flipped, red at the cursor and
    // green elsewhere.
    const nv::matrix4 inv = nv::matrix4::inverse(m);
    for (const nv::vec3& p : points) {
        const nv::vec4 v = inv * nv::vec4{p.x, p.y, p.z, 1.0f};
        const int vx = clampedIndex(v.x, dataX);
        const int vy = clampedIndex(v.y, dataY);
        const int vz = clampedIndex(v.z, sliceCount());
        if (vz != currentSlice) continue;
        glPushMatrix();
        glTranslatef(2.0f * vx / dataX - 1.0f, 1.0f - 2.0f * vy / dataY, 0.0f);
        if (vx == cursorX && vy == cursorY)
            glColor3ub(255, 0, 0);
        else
            glColor3ub(0, 255, 0);
        glutWireCube(0.06);
        glPopMatrix();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}
