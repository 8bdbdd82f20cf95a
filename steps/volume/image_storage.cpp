/*
 * Holds one series of slices and its geometry. A head checks and records the slice size, each data
 * event appends a slice that must match it, and the end builds the voxel-to-world matrix from the
 * header's "bp" values, a slice texture and a cursor at the volume's centre. The cursor is kept
 * both as world coordinates and as voxel indices: setCursorWorld, updateCursorWorld, stepSlice and
 * pickSliceView each change one and derive the other, re-uploading the slab while the texture is
 * valid. requireNewSlices throws when no slice has arrived since a given count.
 */
#include "image_storage.h"

#include <cmath>
#include <iostream>

#include "gpu_util.h"
#include "trace.h"
#include "volume_gpu.h"
#include "volume_index.h"

namespace {

// Largest slice the store takes: 65536 x 4096 samples.
constexpr int64_t kMaxSliceSamples = int64_t(1) << 28;

nv::matrix4 asMatrix(const float m[16])
{
    nv::matrix4 r;
    for (int i = 0; i < 16; ++i) r._array[i] = m[i];
    return r;
}

}  // namespace

ImageStorage::ImageStorage()
{
    Result.create(tNameSpace);
    seriesInfo.create(tNameSpace);
    header.create(tNameSpace);
    endRecord.create(tNameSpace);
    volumeGpu();
}

ImageStorage::~ImageStorage() = default;

nv::vec4 ImageStorage::voxelPoint(float x, float y, float z) const
{
    return asMatrix(voxelToWorld) * nv::vec4{x, y, z, 1.0f};
}

bool ImageStorage::sliceReady() const
{
    if (images.empty() || !sliceTexture || sliceTexture->textures.empty()) return false;
    const Texture* t = sliceTexture->textures[0];
    return t && t->width == dataX && t->height == dataY && currentSlice >= 0 && currentSlice < sliceCount();
}

void ImageStorage::process(varRef& event)
{
    switch (event["eventType"].rInt()) {
    case STEP_HEAD: onHead(event); break;
    case STEP_DATA: onData(event); break;
    case STEP_END: onEnd(event); break;
    default: break;
    }
}

void ImageStorage::onHead(varRef& event)
{
    const int width = event["dataX"].rInt();
    const int height = event["dataY"].rInt();
    // The product is taken in 64 bits so that sides up to the int limit cannot overflow. A zero or
    // negative side is rejected as well.
    if (width < 1 || height < 1 || int64_t(width) * height > kMaxSliceSamples) throw "Image size Error";
    header = event;
    // A new head starts a new series, and streamOpen marks it unfinished until its end event.
    images.clear();
    streamOpen = true;
    dataX = width;
    dataY = height;
    // The denoiser's buffers are made when a slice is first denoised: a head
    // costs nothing before its slices arrive.
    for (std::vector<float>& buffer : sliceF) std::vector<float>().swap(buffer);
    std::vector<uint16_t>().swap(slice16);
    if (event.exists("entries")) {
        varRef& temp = event;
        entries = temp["entries"].rInt();
        seriesInfo.rNs().clear();
        seriesInfo.add("seriesArrayHeader", temp["seriesArrayHeader"].rNsa());
        TRACE(temp["entries"].rInt());
    }
}

void ImageStorage::onData(varRef& event)
{
    // Every slice must match the head: the views read dataX x dataY samples.
    const cArray& data = event["data"].rCa();
    if (data.elemType != tUshort || data.width != dataX || data.height != dataY || data.depth != 1 || !data.data)
        throw "Image size Error";
    images.push_back(event);
    ++slicesTaken;
    if (images.size() % 5 == 0) std::cout << "I" << std::flush;
}

void ImageStorage::onEnd(varRef& event)
{
    endRecord = event;
    streamOpen = false;
    // Throws here when no slice is held, before the geometry or the texture is changed.
    requireNewSlices(-1);  // any slice held counts
    // The geometry is read first, so a bad "bp" leaves the previous one whole.
    varRef& bp = header["bp"];
    const float thick = bp["imageThick"].rFloat();
    const float rfov = bp["rfov_mm"].rFloat();
    // Pixels are square across the field of view. For example, rfov 350 mm over dataX 512 gives
    // about 0.684 mm per sample for both x and y.
    const float pixel = rfov / static_cast<float>(dataX);
    float origin[3] = {-rfov / 2, -rfov / 2, 0};
    const char* const positionKeys[3] = {"ImagePositionZ", "ImagePositionX", "ImagePositionY"};
    const int positionAxes[3] = {2, 0, 1};
    // Keys are read in the order Z, X, Y, and the first missing key stops the loop. So X is used
    // only when Z is present, and Y only when both are.
    for (int i = 0; i < 3; ++i) {
        if (!bp.exists(positionKeys[i])) break;
        origin[positionAxes[i]] = bp[positionKeys[i]].rFloat();
    }

    // The old texture is released before the new one is made, so the two are never held at once.
    sliceTexture.reset();
    std::cout << "\nread " << images.size() << " images OK\n" << std::flush;
    sliceTexture = std::make_unique<TextureSet>(dataX, dataY, 1, 8);
    // This is the number of slices marchMesh takes on each side of the cursor; 101 slices give 50.
    halfRange = sliceCount() / 2;

    // Scales go on the diagonal (elements 0, 5 and 10) and the offset goes in elements 12 to 14.
    // The other elements keep what they held.
    voxelToWorld[0] = pixel;
    voxelToWorld[5] = pixel;
    voxelToWorld[10] = thick;
    voxelToWorld[12] = origin[0];
    voxelToWorld[13] = origin[1];
    voxelToWorld[14] = origin[2];

    // These are the centres of the first and last voxels, so volumeSize spans centre to centre.
    // For 512 samples at 0.684 mm that is 511 x 0.684, about 349.3 mm.
    const nv::vec4 p0 = voxelPoint(0.5f, 0.5f, 0.5f);
    const nv::vec4 p1 = voxelPoint(dataX - 0.5f, dataY - 0.5f, sliceCount() - 0.5f);
    const float a[3] = {p0.x, p0.y, p0.z}, b[3] = {p1.x, p1.y, p1.z};
    for (int i = 0; i < 3; ++i) {
        volumeCenter[i] = (a[i] + b[i]) / 2;
        volumeSize[i] = std::fabs(a[i] - b[i]);
    }
    const float centre[3] = {volumeCenter[0], volumeCenter[1], volumeCenter[2]};
    setCursorWorld(centre);
}

void ImageStorage::requireNewSlices(int64_t takenBefore) const
{
    // Passes only when slices are held and slicesTaken has moved since takenBefore; otherwise it
    // prints and throws a C string.
    if (!images.empty() && slicesTaken != takenBefore) return;
    std::cerr << "Image Read Error";
    throw "No images Error";
}

void ImageStorage::setCursorWorld(const float p[3])
{
    for (int i = 0; i < 3; ++i) cursorWorld[i] = p[i];
    // The world point is mapped back through the inverse matrix. Indices are truncated, so voxel i
    // covers [i, i+1), which matches the +0.5 centres that updateCursorWorld uses.
    const nv::vec4 v = nv::matrix4::inverse(asMatrix(voxelToWorld)) * nv::vec4{p[0], p[1], p[2], 1.0f};
    cursorX = clampedIndex(v.x, dataX);
    cursorY = clampedIndex(v.y, dataY);
    // With no slices, clampedIndex gives 0.
    currentSlice = clampedIndex(v.z, sliceCount());
    if (textureValid) uploadSlab();
}

void ImageStorage::updateCursorWorld()
{
    const nv::vec4 w = voxelPoint(cursorX + 0.5f, cursorY + 0.5f, currentSlice + 0.5f);
    cursorWorld[0] = w.x;
    cursorWorld[1] = w.y;
    cursorWorld[2] = w.z;
    if (textureValid) uploadSlab();
}

void ImageStorage::stepSlice(int delta)
{
    const int64_t slice = int64_t(currentSlice) + delta;
    const int64_t last = sliceCount() - 1;
    // The sum is taken in 64 bits and clamped to [0, last]. With no slices, last is -1 and the
    // slice becomes 0.
    currentSlice = static_cast<int>(slice < 0 ? 0 : (slice > last ? (last < 0 ? 0 : last) : slice));
    updateCursorWorld();
}

bool ImageStorage::pickSliceView(float x, float y)
{
    const int side = viewHeight;
    // Without a view height there is no slice view, and this also avoids dividing by zero.
    if (side == 0) return false;
    // The slice view is a viewHeight square at the right edge of the window, so d is x measured
    // from its left side. scale uses dataY for both axes.
    const float d = x - static_cast<float>(viewWidth - side);
    if (d < 0) return false;
    const float scale = static_cast<float>(dataY) / static_cast<float>(side);
    // Truncated as they come: the pick is not limited to the slice.
    cursorX = static_cast<int>(d * scale);
    cursorY = static_cast<int>(y * scale);
    updateCursorWorld();
    return true;
}
