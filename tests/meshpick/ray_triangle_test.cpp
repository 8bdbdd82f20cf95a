// The ray-triangle test of picking and its side helper.
#include <gtest/gtest.h>

#include "mesh_pick.h"

namespace {

// Triangle in the plane z = 0 with its front side (normal) towards +z.
const float P[3] = {0, 0, 0}, Q[3] = {4, 0, 0}, R[3] = {0, 4, 0};

// One ray against the triangle P, Q, R: result is the expected return, -1 when the ray meets the
// front (against the +z normal), 1 when it meets the back, and 0 when it misses the triangle or
// never reaches its plane.
struct RayCase {
    const char* name;
    float origin[3];
    float direction[3];
    int result;
    float hit[3];  // checked when the plane is met ahead of the origin
};

TEST(IntersectRayTriangle, SideInsideAndBehind)
{
    const float none[3] = {0, 0, 0};
    const RayCase cases[] = {
        {"from the front", {1, 1, 5}, {0, 0, -2}, -1, {1, 1, 0}},
        {"from the back", {1, 1, -5}, {0, 0, 1}, 1, {1, 1, 0}},
        {"slanted", {0, 0, 2}, {1, 1, -2}, -1, {1, 1, 0}},
        {"on an edge", {2, 0, 3}, {0, 0, -1}, -1, {2, 0, 0}},
        {"on the long edge", {2, 2, 3}, {0, 0, -1}, -1, {2, 2, 0}},
        {"on a corner", {0, 4, 3}, {0, 0, -1}, -1, {0, 4, 0}},
        {"beside the triangle", {3, 3, 3}, {0, 0, -1}, 0, {3, 3, 0}},
        {"outside across an edge", {-1, 1, 3}, {0, 0, -1}, 0, {-1, 1, 0}},
        {"plane behind the start", {1, 1, 5}, {0, 0, 1}, 0, {none[0], none[1], none[2]}},
        {"parallel to the plane", {1, 1, 5}, {1, 0, 0}, 0, {none[0], none[1], none[2]}},
        {"starting on the plane", {1, 1, 0}, {0, 0, -1}, -1, {1, 1, 0}},
    };
    for (const RayCase& c : cases) {
        // Prefilled with -9 so that a hit point the call leaves unwritten cannot match.
        float hit[3] = {-9, -9, -9};
        EXPECT_EQ(intersectRayTriangle(P, Q, R, c.origin, c.direction, hit), c.result) << c.name;
        // The plane z = 0 lies ahead when the direction's z and the distance to the plane share a
        // sign and the ray is not parallel: "plane behind the start" gives 1 * (0 - 5) < 0 and is
        // not checked, while "starting on the plane" gives 0 and is. "beside the triangle" shows
        // the hit is written even on a miss.
        const bool planeAhead = c.direction[2] * (0 - c.origin[2]) >= 0 && c.direction[2] != 0;
        if (planeAhead) {
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(hit[k], c.hit[k]) << c.name;
        }
    }
}

TEST(IntersectRayTriangle, WindingDecidesTheFront)
{
    const float origin[3] = {1, 1, 5}, down[3] = {0, 0, -1};
    float hit[3];
    // Swapping Q and R reverses the winding, so the same downward ray now meets the back; rotating
    // the corners in the next line keeps the winding.
    EXPECT_EQ(intersectRayTriangle(P, R, Q, origin, down, hit), 1);  // normal towards -z
    EXPECT_EQ(intersectRayTriangle(Q, R, P, origin, down, hit), -1);
    const float degenerate[3] = {8, 0, 0};
    // Collinear corners give a zero normal, which counts as a miss.
    EXPECT_EQ(intersectRayTriangle(P, Q, degenerate, origin, down, hit), 0);
}

TEST(SameSide, SignOfTheNormalAgainstTheWinding)
{
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, inPlane[3] = {1, 0, 0};
    EXPECT_EQ(sameSide(P, Q, R, up), 1);
    EXPECT_EQ(sameSide(P, Q, R, down), 0);
    EXPECT_EQ(sameSide(P, R, Q, down), 1);
    EXPECT_EQ(sameSide(P, Q, R, inPlane), 1);  // zero counts as the same side
    // A repeated corner also gives a zero normal, and its dot product of 0 counts as the same
    // side.
    EXPECT_EQ(sameSide(P, Q, Q, down), 1);
}

}  // namespace
