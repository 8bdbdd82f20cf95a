#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gpu_test_window.h"
#include "volume_test_series.h"

namespace {

class VolumeView : public testing::Test {
protected:
    void SetUp() override { testGpuContext(); }

    void load(ImageStorage& store, const TestSeries& s)
    {
        testing::internal::CaptureStdout();
        feedSeries(store, s);
        testing::internal::GetCapturedStdout();
    }

    // The layers of the slab texture, dataX x dataY samples each.
    static std::vector<uint16_t> slabTexels(const ImageStorage& store)
    {
        std::vector<uint16_t> texels(size_t(store.dataX) * store.dataY * store.slabSlices);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_3D, store.slabTextureName());
        GLint depth = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
        EXPECT_EQ(depth, store.slabSlices);
        glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT, texels.data());
        glBindTexture(GL_TEXTURE_3D, 0);
        return texels;
    }
};

TestSeries spacedSeries(int slices, float thick)
{
    TestSeries s;
    s.width = 4;
    s.height = 3;
    s.slices = slices;
    s.rfov = 4.0f;
    s.thick = thick;
    s.value = [](int x, int y, int z) { return 100 * z + 10 * y + x; };
    return s;
}

TEST_F(VolumeView, SlabBoundsFollowTheRadiusAndTheSeriesEnds)
{
    const struct {
        float thick, radius;
        int slices, current, first, layers;
    } cases[] = {
        {2.5f, 10.0f, 40, 1, -1, 6},   // half 4: from -3 clamped to -1, last 5
        {-2.5f, 10.0f, 40, 1, -1, 6},  // the step's sign does not matter
        {2.5f, 1.0f, 40, 7, 7, 1},     // radius below half the spacing: one layer
        {2.5f, 10.0f, 40, 39, 35, 6},  // last 43 clamped to 41
        {1.0f, 100.0f, 3, 1, -1, 5},   // both ends clamped: -1 .. 4
        {2.5f, 10.0f, 40, 20, 16, 8},
    };
    for (const auto& c : cases) {
        ImageStorage store;
        load(store, spacedSeries(c.slices, c.thick));
        store.stepSlice(c.current - store.currentSlice);
        ASSERT_EQ(store.currentSlice, c.current);
        store.setRadius(c.radius);
        store.loadTexture();
        EXPECT_TRUE(store.isTextureValid());
        EXPECT_EQ(store.slabFirst, c.first) << c.thick << " r" << c.radius << " s" << c.current;
        EXPECT_EQ(store.slabSlices, c.layers) << c.thick << " r" << c.radius << " s" << c.current;

        const std::vector<uint16_t> texels = slabTexels(store);
        const size_t layerSize = 12;
        for (int k = 0; k < store.slabSlices; ++k) {
            const int j = store.slabFirst + k;
            for (size_t i = 0; i < layerSize; ++i) {
                const uint16_t expected = (j >= 0 && j < c.slices)
                                              ? uint16_t(100 * j + 10 * (i / 4) + (i % 4) + 32768)
                                              : uint16_t(0x8000);
                ASSERT_EQ(texels[k * layerSize + i], expected) << "layer " << k << " texel " << i;
            }
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(VolumeView, TheSlabFollowsTheCursorOnlyWhileTheViewIsOn)
{
    ImageStorage store;
    load(store, spacedSeries(40, 2.5f));
    store.stepSlice(-store.currentSlice + 10);
    store.setRadius(5.0f);  // off: stored only
    EXPECT_FLOAT_EQ(store.getRadius(), 5.0f);
    EXPECT_EQ(store.slabSlices, 1);
    store.loadTexture();
    EXPECT_EQ(store.slabFirst, 8);
    EXPECT_EQ(store.slabSlices, 4);
    store.stepSlice(5);
    EXPECT_EQ(store.slabFirst, 13);
    const float p[3] = {1, 1, 2.5f * 30.5f};
    store.setCursorWorld(p);
    EXPECT_EQ(store.slabFirst, 28);
    store.setRadius(10.0f);
    EXPECT_EQ(store.slabSlices, 8);
    store.invalidateTexture();
    EXPECT_FALSE(store.isTextureValid());
    store.stepSlice(-10);
    EXPECT_EQ(store.slabFirst, 26) << "no upload while the view is off";
}

GLint textureLimit()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    return limit;
}

TEST_F(VolumeView, ASeriesWiderThanTheTextureLimitHasNoSphereView)
{
    const int limit = textureLimit();
    ASSERT_GT(limit, 0);
    ImageStorage store;
    TestSeries s = spacedSeries(3, 1.0f);
    s.width = limit + 1;
    s.height = 2;
    s.rfov = float(s.width);
    load(store, s);
    testing::internal::CaptureStderr();
    store.loadTexture();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.isTextureValid());
    // Three slices, radius 10 mm: the slab runs over the ends, -1 to 4.
    EXPECT_EQ(err, "No sphere view: the slab of " + std::to_string(limit + 1) + " x 2 x 5 samples exceeds the "
                   "graphics card's 3-D texture limit of " + std::to_string(limit) + "\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The cursor moves without uploading, and the slice view still draws.
    store.stepSlice(1);
    store.viewWidth = store.viewHeight = 64;
    store.drawSliceView({});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VolumeView, ASlabDeeperThanTheTextureLimitTurnsTheViewOff)
{
    const int limit = textureLimit();
    ImageStorage store;
    load(store, spacedSeries(limit + 4, 1.0f));
    store.stepSlice(limit / 2 - store.currentSlice);
    store.loadTexture();
    ASSERT_TRUE(store.isTextureValid());
    ASSERT_EQ(store.slabSlices, 20);
    testing::internal::CaptureStderr();
    store.setRadius(float(limit));  // the whole series and more: limit + 6 layers: -1 to limit + 5
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.isTextureValid());
    EXPECT_NE(err.find(" x " + std::to_string(limit + 6) + " samples exceeds"), std::string::npos) << err;
    EXPECT_EQ(store.slabSlices, 20) << "the last slab stays as it was";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- projections of a phantom sphere ----

constexpr int kVolume = 48;
constexpr float kSphere = 8.0f;

TestSeries sphereSeries()
{
    TestSeries s;
    s.width = s.height = kVolume;
    s.slices = kVolume;
    s.rfov = float(kVolume);  // 1 mm voxels, origin (0, 0, 0)
    s.thick = 1.0f;
    s.value = [](int x, int y, int z) {
        const float dx = x + 0.5f - 24, dy = y + 0.5f - 24, dz = z + 0.5f - 24;
        return dx * dx + dy * dy + dz * dz < kSphere * kSphere ? 1000 : -1000;
    };
    return s;
}

// A rod of 1000 along y through the volume's centre, -1000 elsewhere.
TestSeries rodSeries()
{
    TestSeries s = sphereSeries();
    s.value = [](int x, int, int z) {
        return std::fabs(x + 0.5f - 24) < 3 && std::fabs(z + 0.5f - 24) < 3 ? 1000 : -1000;
    };
    return s;
}

struct SphereScene {
    GpuContext* context = testGpuContext();
    ImageStorage store;
    explicit SphereScene(const TestSeries& series = sphereSeries())
    {
        testWindowSize(64, 64);
        testing::internal::CaptureStdout();
        feedSeries(store, series);
        testing::internal::GetCapturedStdout();
        const float centre[3] = {24, 24, 24};
        store.setCursorWorld(centre);
        store.setRadius(16.0f);
        store.window = 2000;
        store.level = 0;
        store.loadTexture();
    }
    // The view: 32 mm across the 64-pixel window, centred on the cursor.
    void draw(unsigned type, const float* matt = nullptr)
    {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-16, 16, -16, 16, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        store.drawVolume(matt ? matt : identity, type);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

TEST(VolumeProjections, MaximumMinimumAndCrossingsOfASphere)
{
    SphereScene scene;
    ASSERT_EQ(scene.store.slabFirst, 8);
    ASSERT_EQ(scene.store.slabSlices, 32);
    // Window pixel (32, 32) looks down the sphere's axis; (32 + 24, 32) passes 12 mm beside it.
    const Rgb blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0}, twoCrossings{51, 51, 51};
    const struct {
        unsigned type;
        Rgb centre, beside, corner;
    } cases[] = {
        {2, white, black, blue},         // maximum: the sphere's value through it, background beside
        {3, black, black, blue},         // minimum: the background at both ends of the ray
        {4, twoCrossings, blue, blue},   // in and out: 2 crossings; none: the scene shows through
        {0, white, black, black},        // axial square: the section through the cursor, corners too
        {1, white, black, blue},         // section on the disk
        {7, white, black, blue},         // unknown type: the last program (slab) again
    };
    for (const auto& c : cases) {
        scene.draw(c.type);
        EXPECT_EQ(readPixel(32, 32), c.centre) << "type " << c.type;
        EXPECT_EQ(readPixel(56, 32), c.beside) << "type " << c.type;
        EXPECT_EQ(readPixel(1, 1), c.corner) << "type " << c.type;
    }
}

TEST(VolumeProjections, UnknownTypeReusesTheProgramAndLeavesTheFixedFunctionStateAsTheViewerExpects)
{
    SphereScene scene;
    scene.draw(3);
    scene.draw(9);
    EXPECT_EQ(readPixel(32, 32), (Rgb{0, 0, 0})) << "minimum again";
    EXPECT_EQ(readPixel(1, 1), (Rgb{0, 0, 255})) << "on the disk";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_3D));
    GLint program = -1, unit = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(unit, GL_TEXTURE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
}

TEST(VolumeProjections, MattTurnsTheRaysIntoTheWorld)
{
    SphereScene scene(rodSeries());
    // View y to world z, view z to world -y: the rays run along world y.
    const float turned[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    const struct {
        const float* matt;
        Rgb above, beside;
    } cases[] = {
        {nullptr, Rgb{255, 255, 255}, Rgb{0, 0, 0}},  // rays along z cross the rod at every view y
        {turned, Rgb{0, 0, 0}, Rgb{0, 0, 0}},         // rays along y at world z = 10 mm miss it
    };
    for (const auto& c : cases) {
        scene.draw(2, c.matt);
        EXPECT_EQ(readPixel(32, 32), (Rgb{255, 255, 255})) << "the centre ray meets the rod either way";
        EXPECT_EQ(readPixel(32, 52), c.above) << (c.matt ? "turned" : "identity");  // view y = +10 mm
        EXPECT_EQ(readPixel(52, 32), c.beside) << (c.matt ? "turned" : "identity");  // view x = +10 mm
    }
    // The axial square shows the section of the rod through the cursor: a band along y.
    scene.draw(0, turned);
    EXPECT_EQ(readPixel(32, 52), (Rgb{0, 0, 0})) << "the turned section holds world z = 10 mm";
    scene.draw(0);
    EXPECT_EQ(readPixel(32, 52), (Rgb{255, 255, 255}));
    EXPECT_EQ(readPixel(52, 32), (Rgb{0, 0, 0}));
}

TEST(VolumeProjections, AlphaLetsTheSceneBehindShowThrough)
{
    SphereScene scene;
    scene.store.alpha = 1.0f;
    scene.draw(2);
    EXPECT_EQ(readPixel(32, 32), (Rgb{0, 0, 255}));
    scene.store.alpha = 0.5f;
    scene.draw(2);
    const Rgb half = readPixel(32, 32);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[2], 255, 1);
}

}  // namespace
