// The examine camera on a real GL matrix stack and real GLUT mouse events.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "glut_manipulator.h"
#include "gpu_test_window.h"
#include "manipulator.h"

namespace {

using nv::quaternion;
using nv::vec3;

// Makes the test GL context current and selects the modelview stack, which applyTransform writes
// to and glGetFloatv reads.
class CameraGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        testGpuContext();
        glMatrixMode(GL_MODELVIEW);
    }
};

struct Pose {
    quaternion rotation;
    vec3 pan, dolly, center;
};

// Converts degrees to radians with a float pi, so 30 becomes about 0.5236.
quaternion unitAbout(float x, float y, float z, float degrees)
{
    return nv::quatFromAxisAngle(vec3{x, y, z}, degrees * 3.14159265f / 180.0f);
}

TEST_F(CameraGl, GetTransformEqualsTheMatrixApplyTransformLeaves)
{
    // Covers pure translations, angles small and large about skewed axes, nonzero centres, and a
    // turn of 359 degrees that comes close to a full turn.
    const Pose poses[] = {
        {quaternion{0, 1, 0, 0}, {}, {}, {}},  // the start half turn
        {quaternion{0, 0, 0, 1}, {3, -4, 0}, {0, 0, -1300}, {}},
        {unitAbout(1, 0, 0, 30), {0.5f, 0.25f, 0}, {0, 0, -200}, {10, 20, 30}},
        {unitAbout(1, 2, 3, 123), {-7, 3, 1}, {0, 0, -1300}, {-128, 250, 96}},
        {quaternion{-0.645169f, 0.0669568f, -0.758934f, -0.0573811f}, {12, -30, 0}, {0, 0, -1300}, {256, 256, 200}},
        {unitAbout(0, 0, -1, 359), {}, {0, 0, 5}, {1, 1, 1}},
    };
    for (const Pose& p : poses) {
        nv::ExamineManipulator m;
        m.rotation = p.rotation;
        m.pan = p.pan;
        m.dolly = p.dolly;
        m.center = p.center;
        // Starts from identity so that the matrix read back holds only this pose's transform.
        glLoadIdentity();
        m.applyTransform();
        float gl[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, gl);
        const nv::matrix4 t = m.getTransform();
        // Rotation elements to float rounding (the angle GL gets comes from acos(w), which
        // near a full turn is good to a few millionths); the translation relative to its size.
        float reach = 1.0f;
        // reach is the largest of 1 and every translation or centre magnitude; the centre (-128,
        // 250, 96) gives at least 250, which makes the translation tolerance at least 1.25e-3.
        for (int i = 12; i < 15; ++i) reach = std::max(reach, std::fabs(gl[i]));
        for (float v : {p.center.x, p.center.y, p.center.z}) reach = std::max(reach, std::fabs(v));
        // In GL's column-major layout, elements 12 to 15 form the last column.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(t.get_value()[i], gl[i], (i >= 12 ? 5e-6f * reach : 5e-6f)) << "element " << i;
    }
}

TEST_F(CameraGl, InverseRotationUndoesTheRotation)
{
    nv::ExamineManipulator m;
    m.rotation = unitAbout(2, -1, 0.5f, 77);
    glLoadIdentity();
    m.applyTransform();
    m.applyInverseRotation();
    float gl[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, gl);
    // i % 5 == 0 selects elements 0, 5, 10 and 15, the diagonal of the 4x4 identity.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(gl[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << "element " << i;
}

// GLUT's mouse callback carries no user data, so onMouse reaches the camera through this pointer,
// which is set before registering and cleared afterwards.
nv::GlutExamine* camera = nullptr;

void onMouse(int button, int state, int x, int y) { camera->mouse(button, state, x, y); }

// Sends a button event to the window and lets GLUT deliver it.
void sendButton(bool press, unsigned button, unsigned state, int x, int y)
{
    Display* display = glXGetCurrentDisplay();
    XEvent event{};
    event.type = press ? ButtonPress : ButtonRelease;
    event.xbutton.display = display;
    event.xbutton.window = glXGetCurrentDrawable();
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = button;
    event.xbutton.state = state;
    event.xbutton.same_screen = True;
    // Sends the event to the window itself; XSync makes sure the server has it, and a fixed number
    // of glutMainLoopEvent passes then dispatch it to onMouse.
    XSendEvent(display, event.xbutton.window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
    XSync(display, False);
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
}

TEST_F(CameraGl, MouseReadsTheModifiersOfTheGlutEvent)
{
    testWindowSize(200, 100);
    nv::GlutExamine examine;
    nv::ExamineManipulator& m = *examine.getExamineManipulator();
    m.panButton = nv::MouseButtonLeft;
    m.panModifier = nv::ModifierCtrl;
    camera = &examine;
    glutMouseFunc(onMouse);

    // Ctrl with button 1 matches the pan binding set above rather than rotation, and the press x
    // is stored in lastX.
    sendButton(true, Button1, ControlMask, 50, 40);
    EXPECT_TRUE(m.panning);
    EXPECT_FALSE(m.rotating);
    EXPECT_EQ(m.lastX, 50);
    // The release carries Button1Mask, the state X reports while the button is still held; the
    // release ends the pan.
    sendButton(false, Button1, ControlMask | Button1Mask, 50, 40);
    EXPECT_FALSE(m.panning);

    // The same button with no modifier selects rotation.
    sendButton(true, Button1, 0, 60, 30);
    EXPECT_TRUE(m.rotating);
    EXPECT_FALSE(m.panning);
    sendButton(false, Button1, Button1Mask, 60, 30);
    // examine is local, so the callback and the pointer are cleared before it goes out of scope.
    glutMouseFunc(nullptr);
    camera = nullptr;
}

}  // namespace
