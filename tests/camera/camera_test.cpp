// The examine camera without GL: bindings, trackball, dolly, pan, quaternion
// helpers, the transform and the GLUT translation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "glut_manipulator.h"
#include "manipulator.h"
#include "recording_backend.h"
#include "trackball.h"

namespace {

using nv::ExamineManipulator;
using nv::quaternion;
using nv::vec3;

constexpr double kPi = 3.14159265358979323846;

void expectQuat(const quaternion& q, float x, float y, float z, float w, float tolerance = 0.0f)
{
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

// Counts update() calls, which the bindings make through the virtual slot.
class CountingExamine : public ExamineManipulator {
public:
    void update() override
    {
        ++updates;
        ExamineManipulator::update();
    }
    int updates = 0;
};

TEST(ExamineStart, HoldsTheStartValues)
{
    const ExamineManipulator m;
    EXPECT_EQ(m.width, 0);
    EXPECT_EQ(m.height, 0);
    EXPECT_EQ(m.rotateButton, nv::MouseButtonLeft);
    EXPECT_EQ(m.dollyButton, nv::MouseButtonRight);
    EXPECT_EQ(m.panButton, nv::MouseButtonMiddle);
    EXPECT_EQ(m.rotateModifier | m.dollyModifier | m.panModifier, 0);
    EXPECT_FALSE(m.rotating || m.dollying || m.panning);
    expectQuat(m.rotation, 0, 1, 0, 0);  // a half turn about y
    expectQuat(m.incrementalRotation, 0, 0, 0, 1);
    EXPECT_EQ(m.rotateSpeed, 1.0f);
    EXPECT_EQ(m.dollySpeed, 0.01f);
    EXPECT_EQ(m.panSpeed, 0.01f);
    for (const auto& v : {m.pan, m.dolly, m.center}) {
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST(QuaternionProduct, ComposesRotationsRightFirst)
{
    const quaternion i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    expectQuat(i * j, 0, 0, 1, 0);   // ij = k
    expectQuat(j * i, 0, 0, -1, 0);  // ji = -k
    expectQuat(k * k, 0, 0, 0, -1);
    const quaternion q{0.1f, -0.2f, 0.3f, 0.9f};
    expectQuat(quaternion{} * q, q.x, q.y, q.z, q.w);
    // A quarter turn about z after a quarter turn about x, as a product of rotations.
    const float h = std::sqrt(0.5f);
    const quaternion aboutZ{0, 0, h, h}, aboutX{h, 0, 0, h};
    expectQuat(aboutZ * aboutX, 0.5f, 0.5f, 0.5f, 0.5f, 1e-6f);
    quaternion same = q;
    same = same * same;  // every result from the old values
    expectQuat(same, 2 * q.w * q.x, 2 * q.w * q.y, 2 * q.w * q.z,
               q.w * q.w - q.x * q.x - q.y * q.y - q.z * q.z, 1e-6f);
}

TEST(QuatFromAxisAngle, FollowsTheAxisLengthRules)
{
    expectQuat(nv::quatFromAxisAngle(vec3{0, 0, 0}, 1.3f), 0, 0, 0, 1);
    const float pi = static_cast<float>(kPi);
    expectQuat(nv::quatFromAxisAngle(vec3{0, 0, 2}, pi), 0, 0, 1, static_cast<float>(std::cos(0.5 * pi)));
    // A unit axis is used as it is; others are scaled to unit length.
    const quaternion unit = nv::quatFromAxisAngle(vec3{1, 0, 0}, pi / 3);
    EXPECT_EQ(unit.x, static_cast<float>(std::sin(kPi / 6)));
    expectQuat(nv::quatFromAxisAngle(vec3{3, 0, 4}, pi / 3), 0.3f, 0, 0.4f, static_cast<float>(std::cos(kPi / 6)),
               1e-7f);
}

TEST(ExamineBindings, RightDragUpwardDolliesAway)
{
    ExamineManipulator m;
    m.reshape(200, 100);
    m.mouse(nv::MouseButtonRight, nv::ModifierNone, true, 50, 60);
    EXPECT_TRUE(m.dollying);
    m.motion(50, 50);
    EXPECT_EQ(m.deltaY, 10);
    EXPECT_FLOAT_EQ(m.dolly.z, -0.1f);
    EXPECT_EQ(m.pan.x + m.pan.y, 0.0f);
    expectQuat(m.rotation, 0, 1, 0, 0);
}

TEST(ExamineBindings, MiddleDragPansInTheViewPlane)
{
    ExamineManipulator m;
    m.reshape(200, 100);
    m.mouse(nv::MouseButtonMiddle, nv::ModifierNone, true, 10, 10);
    m.motion(30, 5);  // right 20, up 5
    EXPECT_FLOAT_EQ(m.pan.x, 0.2f);
    EXPECT_FLOAT_EQ(m.pan.y, 0.05f);
    EXPECT_EQ(m.dolly.z, 0.0f);
}

TEST(ExamineBindings, MotionWithoutAModeChangesNothing)
{
    ExamineManipulator m;
    m.reshape(200, 100);
    m.lastX = 7;
    m.lastY = 8;
    m.motion(100, 90);
    EXPECT_EQ(m.lastX, 7);
    EXPECT_EQ(m.lastY, 8);
    EXPECT_EQ(m.deltaX, 0);
    expectQuat(m.rotation, 0, 1, 0, 0);
    EXPECT_EQ(m.dolly.z, 0.0f);
}

TEST(ExamineBindings, OtherModifierStartsNothingButItsReleaseEndsTheMode)
{
    ExamineManipulator m;
    m.reshape(200, 100);
    m.mouse(nv::MouseButtonRight, nv::ModifierShift, true, 50, 50);
    EXPECT_FALSE(m.dollying);
    m.mouse(nv::MouseButtonRight, nv::ModifierNone, true, 50, 50);
    m.motion(53, 40);
    ASSERT_TRUE(m.dollying);
    ASSERT_NE(m.deltaX, 0);
    m.mouse(nv::MouseButtonRight, nv::ModifierAlt, false, 53, 40);
    EXPECT_FALSE(m.dollying);
    EXPECT_EQ(m.deltaX, 0);
    EXPECT_EQ(m.deltaY, 0);
}

TEST(ExamineBindings, TwoBindingsOnOneButtonSeparatedByTheModifier)
{
    CountingExamine m;
    m.reshape(200, 100);
    m.panButton = nv::MouseButtonLeft;
    m.panModifier = nv::ModifierCtrl;
    m.mouse(nv::MouseButtonLeft, nv::ModifierCtrl, true, 20, 20);
    EXPECT_TRUE(m.panning);
    EXPECT_FALSE(m.rotating);
    m.motion(25, 20);
    EXPECT_EQ(m.updates, 1);
    expectQuat(m.rotation, 0, 1, 0, 0);
    // The rotate binding zeroes the deltas first, so the pan binding updates once more.
    m.mouse(nv::MouseButtonLeft, nv::ModifierNone, false, 25, 20);
    EXPECT_EQ(m.updates, 2);
    EXPECT_FALSE(m.panning || m.rotating);
    EXPECT_FLOAT_EQ(m.pan.x, 0.05f);
}

TEST(ExamineBindings, ReleaseAfterAPauseStopsTheSpin)
{
    ExamineManipulator m;
    m.reshape(200, 200);
    m.mouse(nv::MouseButtonLeft, nv::ModifierNone, true, 100, 100);
    m.motion(110, 100);
    const quaternion step = m.incrementalRotation;
    EXPECT_GT(std::fabs(step.y), 0.01f);
    // Released while moving: the last step stays and idle() keeps turning.
    m.mouse(nv::MouseButtonLeft, nv::ModifierNone, false, 110, 100);
    expectQuat(m.incrementalRotation, step.x, step.y, step.z, step.w);
    const quaternion before = m.rotation;
    m.idle();
    const quaternion spun = step * before;
    expectQuat(m.rotation, spun.x, spun.y, spun.z, spun.w);

    // Held still before the release: the step becomes the identity.
    m.mouse(nv::MouseButtonLeft, nv::ModifierNone, true, 110, 100);
    m.motion(120, 100);
    m.motion(120, 100);
    expectQuat(m.incrementalRotation, 0, 0, 0, 1);
    const quaternion held = m.rotation;
    m.mouse(nv::MouseButtonLeft, nv::ModifierNone, false, 120, 100);
    expectQuat(m.incrementalRotation, 0, 0, 0, 1);
    expectQuat(m.rotation, held.x, held.y, held.z, held.w);
}

TEST(Trackball, SmallDragFromTheCentreTurnsAboutTheCrossAxis)
{
    // From the centre to 20 pixels right of it on a radius of 100: the points lift
    // to (0, 0, 1) and (0.2, 0, 2^-0.1) before normalising.
    const quaternion q = nv::trackballRotation({200, 200, 120, 100, 20, 0}, 1.0f);
    const double z = std::pow(2.0, -0.1);
    const double angle = std::acos(z / std::sqrt(0.04 + z * z));
    expectQuat(q, 0, static_cast<float>(std::sin(angle / 2)), 0, static_cast<float>(std::cos(angle / 2)), 2e-6f);
    // Dragging up turns about -x; the speed scales the angle.
    const quaternion up = nv::trackballRotation({200, 200, 100, 80, 0, 20}, 2.0f);
    expectQuat(up, -static_cast<float>(std::sin(angle)), 0, 0, static_cast<float>(std::cos(angle)), 2e-6f);
}

TEST(Trackball, EqualPointsGiveTheIdentity)
{
    ExamineManipulator m;
    m.reshape(640, 480);
    m.rotating = true;
    m.lastX = 300;
    m.lastY = 200;
    m.deltaX = m.deltaY = 0;
    m.incrementalRotation = quaternion{0.1f, 0, 0, 0.99f};
    m.update();
    expectQuat(m.incrementalRotation, 0, 0, 0, 1);
    expectQuat(m.rotation, 0, 1, 0, 0);
}

TEST(Trackball, ZeroSizeUsesPixelsUndivided)
{
    // Size 2 x 2 has radius 1 and its centre at (1, 1): the same step one pixel
    // further right and down.
    for (const nv::TrackballMove& move : {nv::TrackballMove{0, 0, 0, 0, 1, 0}, nv::TrackballMove{0, 0, 2, -1, 1, -2}}) {
        const quaternion zero = nv::trackballRotation(move, 1.0f);
        const quaternion two =
            nv::trackballRotation({2, 2, move.lastX + 1, move.lastY + 1, move.deltaX, move.deltaY}, 1.0f);
        expectQuat(zero, two.x, two.y, two.z, two.w);
        EXPECT_GT(std::fabs(zero.w - 1.0f), 1e-3f);
    }
    // Only one side 0: the radius is 0 all the same.
    const quaternion wide = nv::trackballRotation({0, 300, 0, 150, 1, 0}, 1.0f);
    const quaternion pixels = nv::trackballRotation({0, 0, 0, 0, 1, 0}, 1.0f);
    expectQuat(wide, pixels.x, pixels.y, pixels.z, pixels.w);
}

TEST(Trackball, NearlyEqualPointsStayFinite)
{
    // On a wide window these two neighbouring points lift to unit vectors whose
    // float dot product rounds above 1.
    ExamineManipulator m;
    m.reshape(2560, 1441);
    m.mouse(nv::MouseButtonLeft, nv::ModifierNone, true, 1, 45);
    m.motion(0, 45);
    EXPECT_TRUE(std::isfinite(m.incrementalRotation.w));
    expectQuat(m.rotation, 0, 1, 0, 0, 1e-6f);
}

TEST(ExamineTransform, ApplySendsTheStepsInOrder)
{
    ExamineManipulator m;
    m.pan = vec3{1, 2, 3};
    m.dolly = vec3{0, 0, -50};
    m.center = vec3{4, 5, 6};
    recordedGlSteps.clear();
    m.applyTransform();
    ASSERT_EQ(recordedGlSteps.size(), 1u);
    const nv::ExamineGlSteps& s = recordedGlSteps[0];
    EXPECT_EQ(s.pan.y, 2.0f);
    EXPECT_EQ(s.dolly.z, -50.0f);
    EXPECT_EQ(s.center.z, 6.0f);
    // The half turn about y, in degrees from the float just below pi.
    EXPECT_FLOAT_EQ(s.rotation.degrees, 180.0f);
    EXPECT_GT(s.rotation.degrees, 180.0f);
    EXPECT_EQ(s.rotation.axis.y, 1.0f);
}

struct RotationCase {
    quaternion q;
    bool inverse;
    float degrees;
    vec3 axis;
};

TEST(ExamineTransform, RotationAngleAndAxis)
{
    const float h = std::sqrt(0.5f);
    const RotationCase cases[] = {
        {{0, 0, 0, 1}, false, 0.0f, {0, 0, 1}},             // no turn: about z
        {{0, 0, h, h}, false, 90.0f, {0, 0, 1}},            // quarter turn about z
        {{0, 0, h, h}, true, -90.0f, {0, 0, 1}},            // and back
        {{0, -2 * h, 0, 0}, false, 180.0f, {0, -1, 0}},     // axis normalised
        {{0, 0, 0, -1}, false, 360.0f, {0, 0, 0}},          // a full turn has no axis
        {{0, 0, 0, 1.0000001f}, false, 0.0f, {0, 0, 1}},    // drift past 1 reads as no turn
    };
    for (const RotationCase& c : cases) {
        const nv::GlRotation r = nv::glRotationOf(c.q, c.inverse);
        EXPECT_NEAR(r.degrees, c.degrees, 1e-4f);
        EXPECT_NEAR(r.axis.x, c.axis.x, 1e-6f);
        EXPECT_NEAR(r.axis.y, c.axis.y, 1e-6f);
        EXPECT_NEAR(r.axis.z, c.axis.z, 1e-6f);
    }
}

TEST(ExamineTransform, GetTransformRotatesAboutTheCentreThenTranslates)
{
    ExamineManipulator m;
    const float h = std::sqrt(0.5f);
    m.rotation = quaternion{0, 0, h, h};  // x -> y
    m.center = vec3{1, 0, 0};
    m.pan = vec3{0, 0, 2};
    m.dolly = vec3{0, 0, -10};
    const nv::matrix4 t = m.getTransform();
    // The point (2, 0, 0) is 1 right of the centre; it turns to 1 above it, then moves by -8 in z.
    const float p[3] = {2, 0, 0};
    float out[3];
    for (int r = 0; r < 3; ++r) out[r] = t(r, 0) * p[0] + t(r, 1) * p[1] + t(r, 2) * p[2] + t(r, 3);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], -8.0f, 1e-6f);
    EXPECT_EQ(t(3, 0) + t(3, 1) + t(3, 2), 0.0f);
    EXPECT_EQ(t(3, 3), 1.0f);
    // A scaled quaternion gives the same rotation; the zero quaternion none.
    m.rotation = quaternion{0, 0, 3, 3};
    EXPECT_NEAR(m.getTransform()(1, 0), 1.0f, 1e-6f);
    m.rotation = quaternion{0, 0, 0, 0};
    EXPECT_EQ(m.getTransform()(0, 0), 1.0f);
}

TEST(GlutTranslation, ButtonsAndModifiers)
{
    const int buttons[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 0}, {4, 0}, {-1, 0}};
    for (const auto& b : buttons) EXPECT_EQ(nv::glutButtonMask(b[0]), b[1]) << b[0];
    // Shift 1, ctrl 2, alt 4; two or more read as alt.
    const int modifiers[][2] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {3, 3}, {5, 3}, {6, 3}, {7, 3}};
    for (const auto& m : modifiers) EXPECT_EQ(nv::glutModifierCode(m[0]), m[1]) << m[0];
}

struct MouseCall {
    int button, modifier;
    bool isDown;
    int x, y;
};

class RecordingManipulator : public nv::Manipulator {
public:
    void mouse(int button, int modifier, bool isDown, int x, int y) override
    {
        calls.push_back({button, modifier, isDown, x, y});
    }
    void motion(int x, int y) override { calls.push_back({-1, -1, false, x, y}); }
    void idle() override { ++idles; }
    void update() override { ++updates; }
    void applyTransform() override { ++applies; }
    nv::matrix4 getTransform() override
    {
        nv::matrix4 m;
        m(0, 3) = 42;
        return m;
    }
    std::vector<MouseCall> calls;
    int idles = 0, updates = 0, applies = 0;
};

TEST(GlutManipulatorForwarding, TranslatesMouseAndPassesTheRestOn)
{
    RecordingManipulator target;
    nv::GlutManipulator glut(&target);
    glut.mouse(2, 0, 6, 10, 20);  // right, down, ctrl + alt
    fakeGlutModifiers = 1;
    glut.mouse(1, 1, 30, 40);  // middle, up, the event's shift
    glut.motion(5, 6);
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].button, nv::MouseButtonRight);
    EXPECT_EQ(target.calls[0].modifier, nv::ModifierAlt);
    EXPECT_TRUE(target.calls[0].isDown);
    EXPECT_EQ(target.calls[0].y, 20);
    EXPECT_EQ(target.calls[1].button, nv::MouseButtonMiddle);
    EXPECT_EQ(target.calls[1].modifier, nv::ModifierShift);
    EXPECT_FALSE(target.calls[1].isDown);
    EXPECT_EQ(target.calls[2].x, 5);

    glut.reshape(300, 200);
    glut.idle();
    glut.update();
    glut.applyTransform();
    EXPECT_EQ(target.width, 300);
    EXPECT_EQ(target.height, 200);
    EXPECT_EQ(target.idles + target.updates + target.applies, 3);
    EXPECT_EQ(glut.getTransform()(0, 3), 42.0f);
    EXPECT_EQ(glut.getManipulator(), &target);
}

TEST(GlutManipulatorForwarding, WithoutATargetDoesNothing)
{
    nv::GlutManipulator glut;
    glut.mouse(0, 0, 0, 1, 1);
    glut.reshape(10, 10);
    glut.motion(2, 2);
    EXPECT_EQ(glut.getTransform()(0, 0), 1.0f);
    EXPECT_EQ(glut.getManipulator(), nullptr);
}

TEST(GlutExamineCamera, DrivesItsOwnExamineManipulator)
{
    nv::GlutExamine camera;
    ExamineManipulator* m = camera.getExamineManipulator();
    EXPECT_EQ(camera.getManipulator(), m);
    camera.reshape(400, 300);
    EXPECT_EQ(m->width, 400);
    camera.mouse(2, 0, 0, 100, 100);  // GLUT right button down
    camera.motion(100, 80);
    EXPECT_FLOAT_EQ(m->dolly.z, -0.2f);
    camera.mouse(2, 1, 0, 100, 80);
    EXPECT_FALSE(m->dollying);
}

}  // namespace
