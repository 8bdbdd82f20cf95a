// The volume store: sink of the DICOM chain and owner of one loaded series,
// its voxel-to-world geometry, cursor, display window and the slice and
// volume views.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "nv_math.h"
#include "step_chain.h"
#include "value_tree.h"
#include "wavelet_denoise.h"

class TextureSet;

class ImageStorage : public cChain {
public:
    ImageStorage();
    ~ImageStorage() override;

    // Takes a series: head, slices, end record.
    void process(varRef& event) override;

    // Reads a series from a DICOM directory; with a series-file path, writes
    // the series file and ends the process with status 0.
    void dicomRead(const char* directory, const char* seriesPath, bool cached);
    // Replays a series file.
    void readDump(const char* path);

    void setCursorWorld(const float p[3]);
    void stepSlice(int delta);
    // Cursor from a point of the slice panel (window pixels, y from the top).
    bool pickSliceView(float x, float y);
    void updateCursorWorld();
    const float* getCursor() const { return cursorWorld; }
    float getRadius() const { return slabRadius; }

    // Iso-surface of the slices around the cursor into Result.
    void marchMesh(int zReduction);

    // The slab of the shared 3-D texture around the cursor. A slab beyond the
    // card's 3-D texture size is not uploaded: the sphere view goes off with a
    // message on standard error and false is returned.
    bool uploadSlab();
    // Switches the sphere view on when the slab can be uploaded.
    void loadTexture();
    void setRadius(float radius);
    void invalidateTexture() { textureValid = false; }
    bool isTextureValid() const { return textureValid; }
    // GL name of the shared 3-D texture that holds the slab.
    unsigned slabTextureName() const;
    // Sphere view around the modelview origin: 0 axial square, 1 slice disk,
    // 2 maximum, 3 minimum, 4 level crossings.
    void drawVolume(const float* Matt, unsigned type);

    // The current slice in the square panel at the window's right edge, with
    // wire cubes at the points (world mm) that lie on it.
    void drawSliceView(const std::vector<nv::vec3>& points);

    // Slices and texture agree with dataX x dataY and the cursor slice exists.
    bool sliceReady() const;
    int sliceCount() const { return static_cast<int>(images.size()); }
    // voxelToWorld x (x, y, z, 1).
    nv::vec4 voxelPoint(float x, float y, float z) const;

    varRef Result;
    varRef seriesInfo;
    std::vector<varRef> images;
    float volumeCenter[3] = {0, 0, 0};
    float volumeSize[3] = {0, 0, 0};
    float cursorWorld[3] = {0, 0, 0};
    int currentSlice = 0;
    int cursorX = 0;
    int cursorY = 0;
    float voxelToWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int entry = 1;
    int entries = 0;
    bool reject = false;
    bool log = false;
    bool textureValid = false;
    bool knnShowResidual = false;
    bool waveletOn = false;
    float waveletFactor = 130.0f;
    float waveletLow = 0.0f;
    int waveletLevels = 3;
    // The denoiser's upload buffer and its three float buffers, dataX x dataY
    // each: emptied by every head, made when a slice is first denoised.
    std::vector<uint16_t> slice16;
    std::vector<float> sliceF[3];
    int dataX = 0;
    int dataY = 0;
    int slabSlices = 1;
    int slabFirst = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    varRef header;
    varRef endRecord;
    int window = 1000;
    int level = -450;
    int halfRange = 1;
    bool show2D = true;
    bool knnOn = false;
    float knnNoise = 1.0f / 2059.0f;
    int knnRadius = 3;
    float knnWeightThreshold = 0.245f;
    float knnLerpThreshold = 0.761f;
    float slabRadius = 10.0f;
    float alpha = 0.0f;
    std::unique_ptr<TextureSet> sliceTexture;

private:
    void onHead(varRef& event);
    void onData(varRef& event);
    void onEnd(varRef& event);
    // "Image Read Error" and "No images Error" unless slices arrived since
    // `takenBefore` and the store holds some.
    void requireNewSlices(int64_t takenBefore) const;
    // Slices received after the last head and no end record yet.
    bool streamOpen = false;
    // Slices taken over the store's life.
    int64_t slicesTaken = 0;
};
