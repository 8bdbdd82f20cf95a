/*
 * Renders the 2D slice panel of an ImageStorage into a test GPU window and checks its pixels. The
 * checks cover window and level mapped to grey, where the panel sits, when nothing is drawn, the
 * KNN and wavelet filters against reference computations, buffers remade for a series of another
 * size, and point markers. SliceScene makes the GPU context before the store, feeds one series
 * with its printed output swallowed, and sets the view size that drawSliceView reads. draw clears
 * to blue, so pixels the panel leaves alone stay recognisable. readPixel and readPixels take
 * window coordinates, in which the bottom row is 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gpu_test_window.h"
#include "volume_test_series.h"

namespace {

// Deterministic noise in [-1, 1].
float noise(int x, int y)
{
    // Hashes x and y into 32 bits; r % 2001 then gives 0 to 2000, which is shifted and scaled to
    // -1 to 1 in steps of 0.001.
    uint32_t r = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
    r ^= r >> 13;
    r *= 0x5bd1e995u;
    r ^= r >> 15;
    return (static_cast<float>(r % 2001) - 1000.0f) / 1000.0f;
}

// A store holding one series, with the panel geometry of a w x h window.
struct SliceScene {
    // Fields are initialised in declaration order, so keeping this field above store makes the
    // context exist when the store is built.
    GpuContext* context = testGpuContext();  // before the store, which compiles programs
    ImageStorage store;
    SliceScene(const TestSeries& s, int w, int h)
    {
        testWindowSize(w, h);
        testing::internal::CaptureStdout();
        feedSeries(store, s);
        testing::internal::GetCapturedStdout();
        store.viewWidth = w;
        store.viewHeight = h;
    }
    void draw(const std::vector<nv::vec3>& points = {})
    {
        glViewport(0, 0, store.viewWidth, store.viewHeight);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        store.drawSliceView(points);
        // An ASSERT inside this void method ends only draw, not the calling test.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

TestSeries uniformSlice(int value, int side = 16)
{
    TestSeries s;
    s.width = s.height = side;
    s.slices = 1;
    // With rfov equal to the side, each pixel is 1 mm.
    s.rfov = float(side);
    s.value = [value](int, int, int) { return value; };
    return s;
}

TEST(SliceView, WindowAndLevelGiveTheGreyValue)
{
    const struct {
        int value, window, level, grey;
    } cases[] = {
        {-450, 1000, -450, 128},  // 0.5005
        {-950, 1000, -450, 0},    // 0.0005
        {-700, 1000, -450, 64},   // 0.2505
        {-200, 1000, -450, 191},  // 0.7505
        {50, 1000, -450, 255},    // above 1: limited by the framebuffer
        {-450, 0, -450, 255},     // window 0: scale 65535, one step is full white
        {-451, 0, -450, 0},
        {0, 2000, 0, 128},
        // A narrow window shows the half-sample offset: (v - level + 0.5) / window + 0.5.
        {-450, 4, -450, 159},  // 0.625
        {-451, 4, -450, 96},   // 0.375
    };
    // The expected grey is clamp((v - level + 0.5) / window + 0.5) × 255; for -700 with window
    // 1000 and level -450 that is (-250 + 0.5) / 1000 + 0.5 = 0.2505, giving 64.
    for (const auto& c : cases) {
        SliceScene scene(uniformSlice(c.value), 96, 64);
        scene.store.window = c.window;
        scene.store.level = c.level;
        scene.draw();
        // In a 96 by 64 window the panel covers x 32 to 95, so (64, 32) is at its centre.
        EXPECT_NEAR(readPixel(64, 32)[0], c.grey, 1) << c.value << " window " << c.window;
    }
}

TEST(SliceView, ThePanelIsTheSquareOfTheWindowHeightAtTheRightEdgeWithRowZeroOnTop)
{
    TestSeries s = uniformSlice(0, 32);
    // Rows 0 to 7 are 1000 and the rest -1000; at 2 pixels per row, row 0 to 7 fill window rows 48
    // to 63.
    s.value = [](int x, int y, int) { return (y < 8 ? 1000 : -1000) + (x < 16 ? 0 : 0); };
    SliceScene scene(s, 200, 64);
    scene.draw();
    const Rgb left = readPixel(135, 32);
    EXPECT_EQ(left, (Rgb{0, 0, 255})) << "left of the panel stays clear";
    EXPECT_EQ(readPixel(136, 63), (Rgb{255, 255, 255})) << "top rows hold row 0";
    EXPECT_EQ(readPixel(199, 50), (Rgb{255, 255, 255}));
    EXPECT_EQ(readPixel(136, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(readPixel(199, 40), (Rgb{0, 0, 0}));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is left at the panel (x 136 = 200 - 64, size 64), and projection is left as the
    // matrix mode.
    EXPECT_EQ(viewport[0], 136);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
}

TEST(SliceView, NothingIsDrawnWithThePanelOffOrBeforeTheFirstReshape)
{
    SliceScene scene(uniformSlice(500), 96, 64);
    // Variant 0 turns the panel off, 1 gives a zero width and 2 a zero height; none may draw, or
    // change the viewport or matrix mode.
    for (int variant = 0; variant < 3; ++variant) {
        scene.store.show2D = variant != 0;
        scene.store.viewWidth = variant == 1 ? 0 : 96;
        scene.store.viewHeight = variant == 2 ? 0 : 64;
        glViewport(0, 0, 96, 64);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        scene.store.drawSliceView({});
        EXPECT_EQ(readPixel(64, 32), (Rgb{0, 0, 255})) << variant;
        GLint viewport[4], mode = 0;
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

// ---- KNN ----

constexpr int kSide = 64;

int phantomValue(int x, int y)
{
    // The left half is -200 and the right half 300, each with rounded noise of up to ±40.
    return (x < 32 ? -200 : 300) + static_cast<int>(std::lround(40.0f * noise(x, y)));
}

// The KNN filter at texel (x, y), as the fragment program computes it.
double knnReference(int x, int y, int r, double noiseScale, bool image, double level)
{
    // Maps a sample v to (v + 32768) / 65535, its normalised unsigned 16-bit value.
    auto tex = [](int tx, int ty) { return (phantomValue(tx, ty) + 32768) / 65535.0; };
    // For r = 3 this is 1/49; it scales the spatial weight and is also each neighbour's share of
    // count, so count ≥ 0.761 needs 38 of 49 neighbours above weight 0.245 (37/49 ≈ 0.755).
    const double inv = 1.0 / ((2 * r + 1) * (2 * r + 1));
    const double c0 = tex(x, y);
    double sum = 0, weights = 0, count = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            // Image y grows downward in the slice, upward in q: j moves down the rows.
            const double c = tex(x + i, y - j);
            const double w = std::exp(-(std::fabs(c0 - c) * noiseScale + (i * i + j * j) * inv));
            sum += c * w;
            weights += w;
            if (w > 0.245) count += inv;
        }
    const double f = sum / weights;
    const double flag = count >= 0.761 ? 1 : 0;
    // t is how much of the centre value survives: 0.2 when the neighbourhood passes the count
    // test, otherwise 0.8.
    const double t = 0.2 * flag + 0.8 * (1 - flag);
    const double n = f * (1 - t) + c0 * t;
    // The residual view shows what the filter removed, offset by level, so a zero residual appears
    // at the level's grey.
    return image ? n : c0 - n + level;
}

TEST(SliceView, KnnFilterMatchesItsFormulaInBothViews)
{
    TestSeries s = uniformSlice(0, kSide);
    s.value = [](int x, int y, int) { return phantomValue(x, y); };
    SliceScene scene(s, 2 * kSide, kSide);
    ImageStorage& store = scene.store;
    store.knnOn = true;
    store.window = 1000;
    store.level = 0;
    const double level = 0.5;
    // Converts a window of 1000 sample units into normalised texture units, matching the 65535
    // scale in tex.
    const double scale = 65535.0 / 1000.0;
    for (bool residual : {false, true}) {
        store.knnShowResidual = residual;
        scene.draw();
        const std::vector<unsigned char> pixels = readPixels(kSide, 0, kSide, kSide);
        int checked = 0;
        // The 8-pixel margin keeps the 7 by 7 neighbourhood inside the slice; steps of 5 and 3
        // check 10 × 16 = 160 texels per view.
        for (int y = 8; y < kSide - 8; y += 5)
            for (int x = 8; x < kSide - 8; x += 3) {
                // Window row j shows slice row kSide - 1 - j.
                const double v = knnReference(x, kSide - 1 - y, 3, 2059.0, !residual, level);
                const double grey = std::min(1.0, std::max(0.0, (v - level) * scale + 0.5)) * 255.0;
                EXPECT_NEAR(pixels[3 * (y * kSide + x)], grey, 2.0) << "texel " << x << "," << y << " residual "
                                                                    << residual;
                ++checked;
            }
        EXPECT_GT(checked, 100);
    }
}

TEST(SliceView, KnnSmoothsTheFlatPartsMoreThanThePlainView)
{
    // Noise well inside the filter's support: the flat parts are averaged.
    TestSeries s = uniformSlice(0, kSide);
    s.value = [](int x, int y, int) { return (x < 32 ? -200 : 300) + static_cast<int>(std::lround(10.0f * noise(x, y))); };
    SliceScene scene(s, 2 * kSide, kSide);
    scene.store.window = 100;
    scene.store.level = -200;
    auto spread = [&]() {
        scene.draw();
        // x 70 to 89 and y 6 to 55 lie inside the left half of the panel, away from the edge
        // between the halves; only the red channel is used.
        const std::vector<unsigned char> p = readPixels(kSide + 6, 6, 20, 50);  // inside the left half
        double mean = 0, var = 0;
        for (size_t i = 0; i < p.size(); i += 3) mean += p[i];
        mean /= p.size() / 3;
        for (size_t i = 0; i < p.size(); i += 3) var += (p[i] - mean) * (p[i] - mean);
        return var / (p.size() / 3);
    };
    const double plain = spread();
    scene.store.knnOn = true;
    const double knn = spread();
    // The plain view must really be noisy (a variance above 100), and KNN must at least halve it.
    EXPECT_GT(plain, 100.0);
    EXPECT_LT(knn, plain * 0.5);
}

// ---- wavelet ----

TEST(SliceView, WaveletViewShowsTheDenoisedSlice)
{
    TestSeries s = uniformSlice(0, kSide);
    s.value = [](int x, int y, int) { return phantomValue(x, y); };
    SliceScene scene(s, 2 * kSide, kSide);
    ImageStorage& store = scene.store;
    store.window = 1000;
    store.level = 0;
    scene.draw();
    const std::vector<unsigned char> plain = readPixels(kSide, 0, kSide, kSide);

    store.waveletOn = true;
    // Turning the wavelet on does not size the buffers; only a draw that denoises does.
    EXPECT_EQ(store.slice16.size(), 0u) << "the denoiser's buffers wait for a denoised slice";
    const struct {
        float factor;
        int levels;
        bool same;
    } cases[] = {{0.0f, 3, true}, {130.0f, 0, true}, {130.0f, 3, false}};
    for (const auto& c : cases) {
        store.waveletFactor = c.factor;
        store.waveletLevels = c.levels;
        scene.draw();
        const std::vector<unsigned char> shown = readPixels(kSide, 0, kSide, kSide);
        int differing = 0;
        for (size_t i = 0; i < shown.size(); ++i) differing += std::abs(shown[i] - plain[i]) > 1;
        if (c.same) {
            EXPECT_EQ(differing, 0) << "factor " << c.factor << " levels " << c.levels;
            continue;
        }
        EXPECT_GT(differing, 100);
        // The panel shows the denoiser's result, sample by sample.
        std::vector<float> b0(kSide * kSide), b1(kSide * kSide), b2(kSide * kSide);
        // The reference slice is built in slice row order and denoised with the panel's
        // parameters.
        for (int i = 0; i < kSide * kSide; ++i) b0[i] = static_cast<float>(phantomValue(i % kSide, i / kSide));
        float* buffers[3] = {b0.data(), b1.data(), b2.data()};
        waveletDenoise(buffers, kSide, kSide, c.factor, 0.0, 3);
        for (int y = 0; y < kSide; y += 7)
            for (int x = 0; x < kSide; x += 5) {
                // Adding 32768 before trunc floors the value to a whole sample; window row y shows
                // slice row kSide - 1 - y.
                const float v = std::trunc(b0[(kSide - 1 - y) * kSide + x] + 32768.0f) - 32768.0f;
                const double grey = std::min(1.0, std::max(0.0, (v + 0.5) / 1000.0 + 0.5)) * 255.0;
                EXPECT_NEAR(shown[3 * (y * kSide + x)], grey, 1.0) << x << "," << y;
            }
    }
    EXPECT_EQ(store.slice16.size(), size_t(kSide) * kSide);
    for (const auto& buffer : store.sliceF) EXPECT_EQ(buffer.size(), size_t(kSide) * kSide);
}

TEST(SliceView, TheDenoiserFollowsANewSeriesOfAnotherSize)
{
    // Denoised slices of one size, then a series of another: the buffers are
    // freed by its head and made again at its size.
    SliceScene scene(uniformSlice(-300, 32), 64, 32);
    ImageStorage& store = scene.store;
    store.waveletOn = true;
    store.level = -300;
    scene.draw();
    ASSERT_EQ(store.slice16.size(), 32u * 32u);
    TestSeries wide = uniformSlice(200, 48);
    wide.height = 40;
    testing::internal::CaptureStdout();
    varRef head = makeSeriesHead(wide);
    store.process(head);
    // A capacity of 0, not just a size of 0, shows that the head freed the buffers instead of only
    // emptying them.
    EXPECT_EQ(store.slice16.capacity(), 0u);
    for (const auto& buffer : store.sliceF) EXPECT_EQ(buffer.capacity(), 0u);
    varRef slice = makeSeriesSlice(wide, 0);
    store.process(slice);
    varRef end = makeSeriesEnd();
    store.process(end);
    testing::internal::GetCapturedStdout();
    // The level follows the new value 200, so the uniform slice shows mid grey at the panel centre
    // (48, 16).
    store.level = 200;
    scene.draw();
    EXPECT_EQ(store.slice16.size(), 48u * 40u);
    for (const auto& buffer : store.sliceF) EXPECT_EQ(buffer.size(), 48u * 40u);
    // A uniform slice denoises to itself: mid grey at the level.
    EXPECT_NEAR(readPixel(48, 16)[0], 128, 1);
}

// ---- markers ----

int countColour(int x0, int y0, int size, const Rgb& colour)
{
    // Counts the pixels in a size by size square from (x0, y0) that match the colour exactly.
    const std::vector<unsigned char> p = readPixels(x0, y0, size, size);
    int n = 0;
    for (size_t i = 0; i < p.size(); i += 3) n += Rgb{p[i], p[i + 1], p[i + 2]} == colour;
    return n;
}

TEST(SliceView, MarkersOnTheCurrentSliceAreWireCubesRedAtTheCursor)
{
    TestSeries s;
    s.width = s.height = 40;
    s.slices = 5;
    s.rfov = 40.0f;  // 1 mm pixels, 1 mm slices, origin (0, 0, 0)
    s.value = [](int, int, int) { return -1000; };
    // A 600 by 400 window puts a 400-pixel panel at x 200 to 599, so each of the 40 voxels is 10
    // pixels wide.
    SliceScene scene(s, 600, 400);
    ImageStorage& store = scene.store;
    const float cursor[3] = {10.5f, 30.5f, 2.5f};
    store.setCursorWorld(cursor);
    // Cursor z 2.5 with 1 mm slices falls in slice 2.
    ASSERT_EQ(store.currentSlice, 2);
    const std::vector<nv::vec3> points = {
        {10.5f, 30.5f, 2.5f},   // the cursor voxel: red
        {25.2f, 8.9f, 2.1f},    // same slice: green
        {20.0f, 20.0f, 3.5f},   // another slice: not drawn
        {-50.0f, 20.5f, 2.7f},  // outside: clamped to column 0 of this slice, green
    };
    scene.draw(points);
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    // Voxel (vx, vy) sits at window (200 + 10 vx, 400 - 10 vy).
    EXPECT_GT(countColour(200 + 100 - 10, 400 - 300 - 10, 20, red), 20);
    EXPECT_EQ(countColour(200 + 100 - 10, 400 - 300 - 10, 20, green), 0);
    // (25.2, 8.9) sits near (452, 311), inside the square from (440, 310).
    EXPECT_GT(countColour(200 + 250 - 10, 400 - 80 - 10, 20, green), 20);
    EXPECT_EQ(countColour(200 + 200 - 10, 400 - 200 - 10, 20, green), 0);
    // The clamped marker is at column 0, x 200, so half of this square lies left of the panel;
    // hence the lower threshold of 5.
    EXPECT_GT(countColour(200 - 10, 400 - 200 - 10, 20, green), 5);
}

}  // namespace
