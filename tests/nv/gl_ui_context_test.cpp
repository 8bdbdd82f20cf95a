// The GLUT widget context in a real window: GLUT's mouse conventions, the
// painter it owns, the texture view, and a demo frame of every widget saved
// as a screenshot.
#include <GL/glut.h>

#include <cstring>
#include <string>

#include "gl_ui_test_window.h"
#include "glut_ui_context.h"
#include "png_write.h"

namespace {

using nv::Rect;

using GlutContext = GlWindow;

TEST_F(GlutContext, TranslatesGlutStatesAndModifiers)
{
    // GlutUIContext turns GLUT's button, state, modifiers and top-down y into widget state bits
    // and a bottom-up y. A press at y = 40 is stored as kHeight - 40, and GLUT_DOWN and GLUT_UP
    // become ButtonPressed and ButtonReleased, each together with ButtonActive.
    nv::GlutUIContext ui;
    ui.reshape(kWidth, kHeight);
    // After reshape the context holds a painter that it owns.
    EXPECT_TRUE(ui.ownsPainter);
    ASSERT_NE(ui.painter, nullptr);
    ui.mouse(0, GLUT_DOWN, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, 10, 40);
    EXPECT_EQ(ui.mouseButtons[0].state, nv::ButtonActive | nv::ButtonPressed | nv::ModShift | nv::ModCtrl);
    EXPECT_EQ(ui.mouseButtons[0].y, kHeight - 40);
    // The release keeps button 0 active and takes the new x as the cursor. Modifiers come only
    // from the current call, so Shift and Ctrl are gone and only Alt remains.
    ui.mouse(0, GLUT_UP, GLUT_ACTIVE_ALT, 12, 40);
    EXPECT_EQ(ui.mouseButtons[0].state, nv::ButtonActive | nv::ButtonReleased | nv::ModAlt);
    EXPECT_EQ(ui.cursorX, 12);
    // Button 2 has its own slot, and with no modifiers only the active and pressed bits are set.
    ui.mouse(2, GLUT_DOWN, 0, 1, 1);
    EXPECT_EQ(ui.mouseButtons[2].state, nv::ButtonActive | nv::ButtonPressed);
    // The base context's own entry takes widget bits and 1 / 0.
    ui.UIContext::mouse(1, 1, nv::ModAlt, 3, 3);
    EXPECT_EQ(ui.mouseButtons[1].state, nv::ButtonActive | nv::ButtonPressed | nv::ModAlt);
}

TEST_F(GlutContext, ItsPainterDrawsAndItsListsGoWithIt)
{
    // The font list base is copied out so that it can be checked after the context, and the
    // painter it owns, have been destroyed.
    unsigned fontBase = 0;
    {
        nv::GlutUIContext ui;
        ui.reshape(kWidth, kHeight);
        bool state = true;
        ui.begin();
        ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{15, 15, 0, 0});
        ui.button(Rect{0, 0, 60, 22}, "", &state);
        ui.endGroup();
        ui.end();
        // The button at 15, 15 covers x 15 to 75 and y 15 to 37, so (50, 31) is inside it. Toggled
        // on and not hovered, it fills with colour 2, the same numbering the painter tests use.
        expectNear(readPixel(50, 31), over(2, clearColor()));
        fontBase = static_cast<nv::GLUIPainter*>(ui.painter)->fontListBase;
        EXPECT_TRUE(glIsList(fontBase));
    }
    // Destroying the context deleted the painter's font display lists.
    EXPECT_FALSE(glIsList(fontBase));
}

// A 2 x 1 texture: red on the left, green on the right.
GLuint twoTexelTexture()
{
    // Two RGBA texels. Nearest filtering keeps each half a flat colour, and unbinding at the end
    // leaves the 2D binding at 0.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

TEST_F(GlutContext, TextureViewShowsTheZoomedTexelsThroughScaleOffsetAndSwizzle)
{
    const GLuint texture = twoTexelTexture();
    nv::GlutUIContext ui;
    ui.reshape(kWidth, kHeight);
    const float one[4] = {1, 1, 1, 1};
    const float zero[4] = {0, 0, 0, 0};
    const int identity[4] = {0, 1, 2, 3};
    const float half[4] = {0.5f, 0.5f, 0.5f, 1};
    const float lift[4] = {0, 0, 0.25f, 0};
    const int swap[4] = {1, 0, 7, 3};  // green to red, red to green, blue from nothing
    // Each call draws one complete UI frame holding only a 110-pixel-square texture view at 15,
    // 15, with the given zoom, scale, offset and swizzle.
    auto view = [&](Rect zoom, const float* scale, const float* offset, const int* swizzle) {
        glClear(GL_COLOR_BUFFER_BIT);
        ui.begin();
        ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{15, 15, 0, 0});
        ui.textureView(Rect{0, 0, 110, 110}, static_cast<int>(texture), zoom, 0, scale, offset, swizzle);
        ui.endGroup();
        ui.end();
    };
    // Image rect (25, 25, 100, 100).
    view(Rect{}, one, zero, identity);
    // x = 40 lies in the left half of the image, which runs from 25 to 125, and x = 110 lies in
    // the right half. Tolerance is 0 because nearest filtering gives exact texels.
    expectNear(readPixel(40, 75), {255, 0, 0}, 0);
    expectNear(readPixel(110, 75), {0, 255, 0}, 0);
    expectNear(readPixel(22, 75), over(0, clearColor()));  // the view's background
    view(Rect{0, 0, 50, 100}, one, zero, identity);  // the left half fills the view
    // With the left texel stretched over the whole image, the right side now shows red too.
    expectNear(readPixel(110, 75), {255, 0, 0}, 0);
    view(Rect{}, half, lift, identity);
    // Scale 0.5 and a blue offset of 0.25 give red 255 * 0.5 = 127.5, which rounds to 128, and
    // blue 0.25 * 255 = 63.75, which rounds to 64, hence tolerance 1.
    expectNear(readPixel(40, 75), {128, 0, 64}, 1);
    view(Rect{}, one, zero, swap);
    // With red and green swapped, the two halves change colours.
    expectNear(readPixel(40, 75), {0, 255, 0}, 0);
    expectNear(readPixel(110, 75), {255, 0, 0}, 0);
    // The view turns 2D texturing off again after drawing.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &texture);
}

// Every widget once, in a 640 x 480 window, with the combo box held open.
class DemoFrame : public testing::Test {
protected:
    // A window size of its own, applied in SetUp, instead of the GlWindow fixture's.
    static constexpr int kW = 640;
    static constexpr int kH = 480;

    void SetUp() override { testWindowSize(kW, kH); }

    // Draws one full frame with every widget. The widget values live in fields, so changes made in
    // one pass are seen by the next, as they would be between real frames.
    void pass()
    {
        glClearColor(0.25f, 0.3f, 0.35f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ui.begin();
        ui.beginFrame(nv::GroupLayoutAbsolute, Rect{10, 10, kW - 20, kH - 20});
        ui.beginGroup(0x0552);
        ui.label(nv::nullRect, "Widget toolkit", 1);
        ui.label(nv::nullRect, "A label of\ntwo lines", 0);
        ui.button(nv::nullRect, "Push button");
        ui.button(nv::nullRect, "Toggled button", &toggled);
        ui.checkButton(nv::nullRect, "Check on", &checkOn);
        ui.checkButton(nv::nullRect, "Check off", &checkOff);
        ui.radioButton(0, nv::nullRect, "Radio zero", &radio);
        ui.radioButton(1, nv::nullRect, "Radio one", &radio);
        ui.horizontalSlider(nv::nullRect, 0.0f, 1.0f, &slider);
        static const char* rows[] = {"First row", "Second row", "Third row", "Fourth row", "Fifth row"};
        ui.listBox(nv::nullRect, 5, rows, &row);
        // A capacity of 63 leaves the 64th byte of text for the terminating zero.
        ui.lineEdit(nv::nullRect, text, 63, &textCount);
        ui.endGroup();

        ui.beginGroup(0x0662);
        ui.beginFrame(nv::GroupDefault);
        ui.label(nv::nullRect, "Right column", 1);
        ui.listItem(0, nv::nullRect, "List item", &item);
        ui.listItem(1, nv::nullRect, "Selected item", &item);
        const float one[4] = {1, 1, 1, 1};
        const float zero[4] = {0, 0, 0, 0};
        const int identity[4] = {0, 1, 2, 3};
        Rect zoom;
        ui.textureView(Rect{0, 0, 120, 0}, static_cast<int>(texture), zoom, 0, one, zero, identity);
        ui.endFrame();
        ui.endGroup();

        Rect panelAt{330, 300, 0, 0};
        if (ui.beginPanel(panelAt, "Panel", &unfold, nv::GroupDefault)) {
            ui.button(nv::nullRect, "In the panel");
            ui.endPanel();
        }

        ui.beginGroup(nv::GroupLayoutAbsolute | nv::GroupForce, Rect{200, 420, 0, 0});
        static const char* options[] = {"Combo option", "Another option", "Third option"};
        ui.comboBox(nv::nullRect, 3, options, &combo);
        ui.endGroup();
        ui.endFrame();
        ui.end();
    }

    nv::GlutUIContext ui;
    GLuint texture = 0;
    bool toggled = true;
    bool checkOn = true;
    bool checkOff = false;
    int radio = 1;
    float slider = 0.3f;
    int row = 1;
    char text[64] = "Line edit";
    int textCount = 0;
    int item = 1;
    bool unfold = true;
    int combo = 0;
};

TEST_F(DemoFrame, EveryWidgetDrawsAndTheFrameIsSaved)
{
    texture = twoTexelTexture();
    // reshape gives the context the window size before any frame. The first pass lays the widgets
    // out with no input yet.
    ui.reshape(kW, kH);
    pass();
    // Hold the left button on the combo box (at 220, 440 in the frame at 15,
    // 15): it opens over the widgets below.
    ui.mouse(0, GLUT_DOWN, 0, 225, kH - 445);
    // The press only takes effect in a second pass, after which the combo box is open and keeps
    // the mouse captured.
    pass();
    EXPECT_TRUE(ui.mouseCaptured);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The image goes to the directory the build defines. readPixels returns three bytes per pixel,
    // hence the step of 3 when counting pure white pixels.
    const std::string path = std::string(VOLMESH_SCREENSHOT_DIR) + "/toolkit_demo.png";
    const std::vector<unsigned char> pixels = readPixels(0, 0, kW, kH);
    EXPECT_TRUE(writePng(path, kW, kH, pixels));
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 3)
        if (pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255) ++lit;
    EXPECT_GT(lit, 1000);  // text and borders
    glDeleteTextures(1, &texture);
}

}  // namespace
