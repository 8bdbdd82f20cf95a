/*
 * Builds and draws the slab of slices around the cursor as a 3-D texture. uploadSlab measures the
 * world spacing between neighbouring slices and takes enough slices on each side to cover
 * slabRadius, filling layers outside the series with a constant sample. drawVolume then maps a
 * cursor-centred square or disk through O2Text into that slab and renders it with the program
 * chosen by type. slabFirst and slabSlices, set by uploadSlab, tie the two together.
 */
#include <cmath>
#include <iostream>
#include <vector>

#include "gpu_util.h"
#include "image_storage.h"
#include "volume_gpu.h"

namespace {

// Half the slab in slices, finite and at most `limit`.
int halfSlices(float radius, float spacing, int limit)
{
    // Rounds to the nearest whole slice: radius 10 over spacing 2.5 gives 4.5, so 4. The negated
    // test also sends NaN and infinity from a zero spacing to limit.
    const float half = radius / spacing + 0.5f;
    if (!(half < static_cast<float>(limit))) return limit;
    return half > 0.0f ? static_cast<int>(half) : 0;
}

int clampTo(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void drawDisk(float radius)
{
    // 256 strips of height 1/128 cover y in [-1, 1]. Each strip takes the wider of its two edges'
    // half-widths, so the strips enclose the circle, and 256 steps of 2w/256 cross each strip.
    for (int i = 1; i <= 256; ++i) {
        const float y0 = (i - 1) * 0.0078125f - 1.0f;
        const float y1 = i * 0.0078125f - 1.0f;
        // The 1.001 keeps the root real at y = ±1, where 1 - y*y could round slightly negative.
        const float w = std::max(std::sqrt(1.001f - y1 * y1), std::sqrt(1.001f - y0 * y0));
        const float step = 2.0f * w * 0.00390625f;
        glBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k <= 256; ++k) {
            const float x = -w + k * step;
            glVertex3f(radius * x, radius * y0, 0.0f);
            glVertex3f(radius * x, radius * y1, 0.0f);
        }
        glEnd();
    }
}

}  // namespace

bool ImageStorage::uploadSlab()
{
    // Before any slice size is known there is nothing to upload, and the texture still counts as
    // valid.
    if (dataX < 1 || dataY < 1) return true;
    const int n = sliceCount();
    const int s = currentSlice;
    // spacing is the world distance from slice s to slice s-1 at the cursor, so it follows
    // imageThick.
    const nv::vec4 a = voxelPoint(static_cast<float>(cursorX), static_cast<float>(cursorY), static_cast<float>(s));
    const nv::vec4 b = voxelPoint(static_cast<float>(cursorX), static_cast<float>(cursorY), static_cast<float>(s - 1));
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float spacing = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int half = halfSlices(slabRadius, spacing, n + 2);
    // The ends may reach -1 and n+1, one layer of fill past each end of the series. For example, s
    // 0, half 4 and n 100 give first -1, last 4 and 5 layers.
    const int first = clampTo(s - half, -1, n + 1);
    const int last = clampTo(s + half, -1, n + 1);
    // An empty range still gets one layer.
    const int layers = last - first == 0 ? 1 : last - first;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    // A slab beyond the card's 3-D limit leaves textureValid false, so the cursor and radius
    // setters stop re-uploading.
    if (dataX > limit || dataY > limit || layers > limit) {
        std::cerr << "No sphere view: the slab of " << dataX << " x " << dataY << " x " << layers
                  << " samples exceeds the graphics card's 3-D texture limit of " << limit << "\n";
        textureValid = false;
        return false;
    }
    slabSlices = layers;

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, volumeGpu().volumeTexture);
    // Storage is allocated first without data, then filled one layer at a time.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE16, dataX, dataY, slabSlices, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT,
                 nullptr);
    // Layers outside the series are filled with the middle of the 16-bit range.
    const std::vector<uint16_t> fill(size_t(dataX) * size_t(dataY), 0x8000);
    slabFirst = first;
    for (int k = 0; k < slabSlices; ++k) {
        const int j = first + k;
        // Slices are read as dataX x dataY samples, which onData checked for every slice.
        const void* source = (j >= 0 && j < n) ? images[size_t(j)]["data"].rCa().data
                                               : static_cast<const void*>(fill.data());
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, k, dataX, dataY, 1, GL_LUMINANCE, GL_UNSIGNED_SHORT, source);
    }
    glBindTexture(GL_TEXTURE_3D, 0);
    glDisable(GL_TEXTURE_3D);
    glPopClientAttrib();
    return true;
}

unsigned ImageStorage::slabTextureName() const
{
    return volumeGpu().volumeTexture;
}

void ImageStorage::loadTexture()
{
    textureValid = uploadSlab();
}

void ImageStorage::setRadius(float radius)
{
    slabRadius = radius;
    if (textureValid) uploadSlab();
}

void ImageStorage::drawVolume(const float* Matt, unsigned type)
{
    VolumeGpu& gpu = volumeGpu();
    // These are the slab's world corners from voxel (0, 0, slabFirst) to (dataX, dataY, slabFirst
    // + slabSlices), which make up the texture's 0-to-1 box.
    const nv::vec4 p0 = voxelPoint(0.0f, 0.0f, static_cast<float>(slabFirst));
    const nv::vec4 p1 = voxelPoint(static_cast<float>(dataX), static_cast<float>(dataY),
                                   static_cast<float>(slabFirst + slabSlices));
    // Types 0 and 1 share the slab program. A type of 5 or more keeps the program chosen last.
    gpuProgram* const byType[5] = {gpu.slabProgram, gpu.slabProgram, gpu.maxProjectionProgram,
                                   gpu.minProjectionProgram, gpu.isoCrossingProgram};
    if (type < 5) gpu.currentVolumeProgram = byType[type];
    gpuProgram* program = gpu.currentVolumeProgram;
    if (!program) return;  // no volume program chosen yet
    program->Bind();

    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glEnable(GL_TEXTURE_3D);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, gpu.volumeTexture);
    program->SetUniform("image3d", 1);
    program->SetUniform("alpha", alpha);

    // Cursor-relative world point to slab texture coordinates.
    const float sx = 1.0f / (p1.x - p0.x), sy = 1.0f / (p1.y - p0.y), sz = 1.0f / (p1.z - p0.z);
    nv::matrix4 o2Text;
    o2Text(0, 0) = sx;
    o2Text(1, 1) = sy;
    o2Text(2, 2) = sz;
    o2Text(0, 3) = sx * (cursorWorld[0] - p0.x);
    o2Text(1, 3) = sy * (cursorWorld[1] - p0.y);
    o2Text(2, 3) = sz * (cursorWorld[2] - p0.z);
    program->SetUniformMatrix4("O2Text", o2Text._array);
    program->SetUniformMatrix4("Matt", Matt);
    program->SetUniform("scale", window == 0 ? 65535.0f : 65535.0f / static_cast<float>(window));
    program->SetUniform("level", static_cast<float>(level) / 65535.0f + 0.5f);

    const float r = slabRadius;
    // Type 0 draws a flat square of side 2r; the others draw the disk. Types 2 to 4 also get the
    // radius, so the disk vertex shader can give each point its sphere depth.
    if (type == 0) {
        glBegin(GL_QUADS);
        glVertex3f(-r, -r, 0);
        glVertex3f(-r, r, 0);
        glVertex3f(r, r, 0);
        glVertex3f(r, -r, 0);
        glEnd();
    } else {
        if (type >= 2 && type <= 4) program->SetUniform("fMipRadius", r);
        drawDisk(r);
    }

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, 0);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    program->Unbind();
}
