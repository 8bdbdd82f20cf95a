// Marched surfaces of analytic shapes: area, closedness and orientation.
//
// Orientation: the face normal (b - a) x (c - a) of every triangle points to the
// side whose samples are at or below the threshold, so a bright object (bone
// in dark surroundings) gets outward normals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "cpu_xcreate.h"
#include "march_fixtures.h"
#include "step_factories.h"
#include "mesh_geometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Shape {
    const char* name;
    int size;
    std::function<double(double, double, double)> field;  // > 0 inside
    double area;
    double volume;
    // Outward direction at a point near the surface.
    std::function<std::array<double, 3>(double, double, double)> outward;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// Steep enough that neighbouring samples differ by at most a few hundred:
// edge points stay well away from the samples, so each lies inside one lattice edge.
constexpr double kGain = 8.0;

Shape sphere(const char* name, double cx, double cy, double cz, double r, int size)
{
    return {name,
            size,
            [=](double x, double y, double z) {
                return kGain * (r * r - ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz)));
            },
            4 * kPi * r * r,
            4.0 / 3.0 * kPi * r * r * r,
            [=](double x, double y, double z) { return std::array<double, 3>{x - cx, y - cy, z - cz}; }};
}

Shape torus(double cx, double cy, double cz, double big, double small, int size)
{
    return {"torus",
            size,
            [=](double x, double y, double z) {
                const double ring = std::hypot(x - cx, y - cy) - big;
                return kGain * 4 * (small * small - (ring * ring + (z - cz) * (z - cz)));
            },
            4 * kPi * kPi * big * small,
            2 * kPi * kPi * big * small * small,
            [=](double x, double y, double z) {
                const double d = std::hypot(x - cx, y - cy);
                const double px = cx + (x - cx) * big / d, py = cy + (y - cy) * big / d;
                return std::array<double, 3>{x - px, y - py, z - cz};
            }};
}

struct MarchedShape {
    varRef tree;
    MeshView view;
};

MarchedShape marchShape(const Shape& s)
{
    const TestVolume v = makeVolume(s.size, s.size, s.size, [&](int x, int y, int z) { return s.field(x, y, z); });
    std::unique_ptr<cChain> step(create_cxcreate());
    testing::internal::CaptureStdout();
    MarchedShape m{marchVolume(*step, v, 0), {}};
    testing::internal::GetCapturedStdout();
    const varRef& mesh = m.tree["meshes"][0];
    m.view = {mesh["vert"].rCa().ptr<float>(), mesh["vert"].rCa().height, mesh["verti"].rCa().ptr<int>(),
              mesh["verti"].rCa().height};
    return m;
}

class MarchedShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(MarchedShapes, AreaAndVolumeMatchTheAnalyticSurface)
{
    const Shape& s = GetParam();
    const MarchedShape m = marchShape(s);
    EXPECT_NEAR(surfaceArea(m.view), s.area, 0.05 * s.area);
    EXPECT_NEAR(signedVolume(m.view), s.volume, 0.05 * s.volume);
}

TEST_P(MarchedShapes, EveryFaceNormalPointsOutward)
{
    const MarchedShape m = marchShape(GetParam());
    int inward = 0;
    for (int t = 0; t < m.view.triangleCount; ++t) {
        const auto n = faceNormal(m.view, t);
        const auto c = faceCentroid(m.view, t);
        const auto out = GetParam().outward(c[0], c[1], c[2] + 1.0);  // z of slice j is j here
        if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

// Every edge is shared by two triangles of opposite direction once vertices are
// identified by the lattice edge they lie on (the exact weld keeps last-bit
// copies of a point that two cubes compute from opposite ends).
TEST_P(MarchedShapes, SurfaceIsClosedOnTheLattice)
{
    const MarchedShape m = marchShape(GetParam());
    auto latticeEdge = [&](int i) {
        const float* p = m.view.vert + 3 * i;
        std::array<int, 4> key{int(std::floor(p[0])), int(std::floor(p[1])), int(std::floor(p[2])), 3};
        for (int k = 0; k < 3; ++k)
            if (p[k] != std::floor(p[k])) key[3] = k;
        return key;
    };
    ASSERT_GT(m.view.triangleCount, 100);
    EXPECT_EQ(unpairedEdges(m.view, latticeEdge), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MarchedShapes,
                         ::testing::Values(sphere("small_sphere", 8.3, 7.6, 8.45, 4.6, 18),
                                           sphere("sphere", 16.3, 15.7, 14.45, 10.2, 32),
                                           torus(16.35, 15.6, 11.3, 9.5, 3.7, 33)),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
