// Event records, the routing modes and the dialog close with its load.
#include <GL/freeglut.h>

#include <filesystem>

#include "dicom_fixtures.h"
#include "dir_dialog.h"
#include "glut_ui_context.h"
#include "help_text.h"
#include "meshfiles_fixtures.h"
#include "mess_box.h"
#include "options.h"
#include "glut_key_codes.h"
#include "viewer_fixture.h"
#include "viewer_handlers.h"
#include "window_callbacks.h"

namespace {

TEST(EventRecords, KeysTypesAndNames)
{
    // Each row holds a builder's arguments and the fields its record must carry.
    struct KeyCase {
        varRef record;
        int type;
        const char* name;
        int key, x, y, mod;
    };
    // The special key keeps GLUT's own code: Page Up arrives as 104, not as a widget key.
    const KeyCase keys[] = {
        {keyboardEvent(200, 3, 4, 2), EVENT_KEYBOARD, "EVENT_KEYBOARD", 200, 3, 4, 2},
        {specialKeyEvent(GLUT_KEY_PAGE_UP, 5, 6, 4), EVENT_SKEYBOARD, "EVENT_SKEYBOARD", 104, 5, 6, 4},
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.record["eventType"].rInt(), k.type);
        EXPECT_EQ(k.record["eventName"].rString(), k.name);
        EXPECT_EQ(k.record["key"].rInt(), k.key);
        EXPECT_EQ(k.record["x"].rInt(), k.x);
        EXPECT_EQ(k.record["y"].rInt(), k.y);
        EXPECT_EQ(k.record["mod"].rInt(), k.mod);
    }

    // Reshape records carry w and h in place of a position.
    varRef r = reshapeEvent(640, 480);
    EXPECT_EQ(r["eventName"].rString(), "EVENT_RESHAPE");
    EXPECT_EQ(r["w"].rInt(), 640);
    EXPECT_EQ(r["h"].rInt(), 480);

    varRef d = dialEvent(2, 7);
    EXPECT_EQ(d["eventType"].rInt(), EVENT_DIAL);
    EXPECT_EQ(d["val"].rInt(), 7);

    EXPECT_EQ(displayEvent()["eventName"].rString(), "EVENT_DISPLAY");
    EXPECT_EQ(motionEvent(1, 2)["eventType"].rInt(), EVENT_MOUSE_MOTION);
}

TEST(EventRecords, WheelPressesAreUpAndDownKeysAndReleasesStayButtons)
{
    // A wheel press turns into a special-key record: button 3 becomes Up (101) and button 4
    // becomes Down (103), keeping the position and the modifiers.
    varRef up = mouseEvent(3, 0, 11, 12, 1);
    EXPECT_EQ(up["eventType"].rInt(), EVENT_SKEYBOARD);
    EXPECT_EQ(up["eventName"].rString(), "EVENT_SKEYBOARD");
    EXPECT_EQ(up["key"].rInt(), 101);
    EXPECT_EQ(up["x"].rInt(), 11);
    EXPECT_EQ(up["mod"].rInt(), 1);
    EXPECT_EQ(mouseEvent(4, 0, 0, 0, 0)["key"].rInt(), 103);

    // Releases stay button records without a key, so a wheel release never steps a slice.
    varRef release = mouseEvent(4, 1, 0, 0, 0);
    EXPECT_EQ(release["eventType"].rInt(), EVENT_MOUSE_BUTTON);
    EXPECT_EQ(release["button"].rInt(), 4);
    EXPECT_EQ(release["state"].rInt(), 1);
    EXPECT_FALSE(release.exists("key"));
}

TEST(EventRecords, SpecialKeyMap)
{
    EXPECT_EQ(specialKeyMap(GLUT_KEY_F1), nv::KeyF1);
    EXPECT_EQ(specialKeyMap(GLUT_KEY_F12), nv::KeyF12);
    EXPECT_EQ(specialKeyMap(GLUT_KEY_LEFT), nv::KeyLeft);
    EXPECT_EQ(specialKeyMap(GLUT_KEY_DOWN), nv::KeyDown);
    EXPECT_EQ(specialKeyMap(GLUT_KEY_INSERT), nv::KeyInsert);
    // Unused codes, modifier keys, negative codes and codes past the table all map to 0.
    for (int k : {0, 13, 99, GLUT_KEY_NUM_LOCK, GLUT_KEY_SHIFT_L, GLUT_KEY_CTRL_L, GLUT_KEY_ALT_R, -5, 1000})
        EXPECT_EQ(specialKeyMap(k), 0) << k;
    // Every code from Num Lock to Super R is dropped, while mapped keys such as Insert and F1 are
    // not.
    for (int k = GLUT_KEY_NUM_LOCK; k <= GLUT_KEY_SUPER_R; ++k) EXPECT_TRUE(isDroppedSpecialKey(k)) << k;
    EXPECT_FALSE(isDroppedSpecialKey(GLUT_KEY_INSERT));
    EXPECT_FALSE(isDroppedSpecialKey(GLUT_KEY_F1));
}

// The viewer's and the dialog's widget contexts take freeglut's modifier bits.
TEST(EventRecords, WidgetModifiersFromFreeglut)
{
    const std::pair<int, int> cases[] = {{GLUT_ACTIVE_SHIFT, nv::ModShift},
                                         {GLUT_ACTIVE_CTRL, nv::ModCtrl},
                                         {GLUT_ACTIVE_ALT, nv::ModAlt},
                                         {GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT,
                                          nv::ModShift | nv::ModCtrl | nv::ModAlt}};
    for (const auto& [glut, widget] : cases) {
        // Each case gets a fresh context, so one press's modifier bits cannot carry into the next.
        nv::GlutUIContext ui;
        ui.reshape(100, 100);
        ui.mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, glut, 10, 10);
        // The mask compares only the three modifier bits of the button state.
        EXPECT_EQ(ui.mouseButtons[0].state & (nv::ModShift | nv::ModCtrl | nv::ModAlt), widget) << glut;
    }
}

TEST(HelpText, LengthAndLines)
{
    const std::string text = helpText;
    // The length plus the fixed start, middle and end pin the help text exactly; rfind from
    // position 0 checks only the start.
    EXPECT_EQ(text.size(), 1065u);
    EXPECT_EQ(text.rfind(" \nF1\t- help window\nF2\t- view junk window on/off \n", 0), 0u);
    EXPECT_NE(text.find("\n\nImage: \nPageUP,Up        - next Axial Image \n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 52), "Control+Mouse right - select center of mesh object\n\n");
}

class Routing : public ViewerTest {};

TEST_F(Routing, ElapsedIsStampedAndTheVerboseDumpListsKeysInOrder)
{
    // optLog turns on the dump of each routed record to standard output.
    optLog = true;
    callLog().elapsed = 77;
    varRef event = motionEvent(5, 6);
    CapturedStream out(std::cout);
    // processEvent stamps elapsed from the call log before the dump; the expected dump lists the
    // keys sorted by name and ends with a blank line.
    processEvent(event);
    EXPECT_EQ(event["elapsed"].rInt(), 77);
    EXPECT_EQ(out.text(),
              "event::elapsed <tInt> = 77\n"
              "event::eventName <tString> = EVENT_MOUSE_MOTION\n"
              "event::eventType <tInt> = 4113\n"
              "event::x <tInt> = 5\n"
              "event::y <tInt> = 6\n"
              "\n");
}

TEST_F(Routing, WhileTheBoxIsOpenOnlyDisplayIsServedButTheSizeFollows)
{
    MessInit();
    MessText("busy");
    // While the box is open, key, mouse, special and dial events are all swallowed: no state
    // changes and no redraw.
    key('m');
    mouse(0, 0, 100, 100, GLUT_ACTIVE_SHIFT);
    special(2);
    route(dialEvent(1, 1));
    EXPECT_FALSE(v().showMarkers);
    EXPECT_FALSE(v().leftDrag);
    EXPECT_FALSE(store().junkView);
    EXPECT_EQ(callLog().redisplays, 0);

    route(displayEvent());  // draws the box: its black square in the middle
    // The reshape still takes effect, so the viewer has its size once the box closes.
    reshapeCallback(800, 600);
    EXPECT_EQ(v().width, 800);
    EXPECT_EQ(v().height, 600);
    MessDestroy();
    key('m');
    EXPECT_TRUE(v().showMarkers);
}

TEST_F(Routing, ReshapeCallbackAppliesTheSizeToTheWidgetsAndTheVolume)
{
    TestSeries s;
    loadVolume(s);
    reshapeCallback(640, 480);
    EXPECT_EQ(v().ui.window.w, 640);
    EXPECT_EQ(v().imageSt->viewWidth, 640);
    EXPECT_EQ(v().imageSt->viewHeight, 480);
    EXPECT_EQ(v().examine.examineManipulator.width, 640);
    // A width of 0 is stored but not passed on, so the volume keeps its 640.
    reshapeCallback(0, 480);  // stored, nothing else changes
    EXPECT_EQ(v().width, 0);
    EXPECT_EQ(v().imageSt->viewWidth, 640);
    // Called directly with a valid size; it only has to return.
    onReshape(v(), 1024, 900);
}

TEST_F(Routing, AFailingHandlerIsReportedAndTheViewerGoesOn)
{
    varRef broken;
    broken.create(tNameSpace);
    broken.add("eventType", static_cast<int>(EVENT_KEYBOARD));  // no "key"
    CapturedStream err(std::cerr);
    // The handler fails on the missing key, the message goes to standard error, and the next key
    // is handled as usual.
    processEvent(broken);
    EXPECT_NE(err.text().find("[key] not found"), std::string::npos);
    key('m');
    EXPECT_TRUE(v().showMarkers);
}

class DialogRouting : public ViewerTest {
protected:
    void openDialog()
    {
        // The routing clears this pointer once the dialog is done, as the cancel test checks; a
        // dialog that is never done is deleted by hand.
        dirDialog = new DirDialog(true);
        dirDialog->width = 1024;
        dirDialog->height = 900;
    }
};

TEST_F(DialogRouting, EveryEventGoesToTheOpenDialog)
{
    CapturedStream out(std::cout);
    openDialog();
    key('m');
    mouse(0, 0, 100, 100);
    route(reshapeEvent(700, 500));
    EXPECT_FALSE(v().showMarkers);
    EXPECT_FALSE(v().leftDrag);
    EXPECT_EQ(dirDialog->width, 700);
    EXPECT_EQ(dirDialog->ui.window.h, 500);
    EXPECT_EQ(dirDialog->ui.keyCount, 1);
    EXPECT_EQ(dirDialog->ui.keyBuffer[0], 'm');
    // Each of the three events asked for one redraw; the display event draws the dialog without
    // asking for another, and the dialog stays open.
    EXPECT_EQ(callLog().redisplays, 3);
    route(displayEvent());
    EXPECT_EQ(callLog().redisplays, 3);
    EXPECT_NE(dirDialog, nullptr);
    EXPECT_NE(out.text().find("\nCurrent="), std::string::npos);
}

// freeglut's special codes as the callback gets them: those without a widget
// key build no event, so neither the dialog's widgets nor the viewer see them.
TEST_F(DialogRouting, SpecialKeysWithoutAWidgetKeyAreDroppedByTheCallback)
{
    const struct {
        int code;
        const char* name;
        unsigned char widgetKey;  // 0: dropped
    } cases[] = {
        {1, "F1", nv::KeyF1},         {12, "F12", nv::KeyF12},          {100, "Left", nv::KeyLeft},
        {103, "Down", nv::KeyDown},   {108, "Insert", nv::KeyInsert},   {109, "Num_Lock", 0},
        {110, "Begin", 0},            {111, "Delete", 0},               {112, "Shift_L", 0},
        {114, "Control_L", 0},        {117, "Alt_R", 0},                {118, "Super_L", 0},
        {119, "Super_R", 0},          {0, "none", 0},                   {13, "unused", 0},
        {99, "unused", 0},            {120, "beyond", 0},
    };
    CapturedStream out(std::cout);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case starts with an empty key buffer.
        openDialog();
        callLog().redisplays = 0;
        specialCallback(c.code, 10, 10);
        if (c.widgetKey) {
            ASSERT_EQ(dirDialog->ui.keyCount, 1);
            EXPECT_EQ(dirDialog->ui.keyBuffer[0], c.widgetKey);
            EXPECT_EQ(callLog().redisplays, 1);
        } else {
            EXPECT_EQ(dirDialog->ui.keyCount, 0);
            EXPECT_EQ(callLog().redisplays, 0);
        }
        delete dirDialog;
        dirDialog = nullptr;

        // Without the dialog: a dropped key leaves even the help on the screen.
        v().showHelp = true;
        specialCallback(c.code, 10, 10);
        // With no dialog, a mapped key hides the help (F1 hides it and then shows it again), while
        // a dropped key builds no event and leaves the help shown.
        EXPECT_EQ(v().showHelp, c.code == 1 || !c.widgetKey);
    }
}

TEST_F(DialogRouting, CancelEmptiesTheInputAndKeepsWhatIsLoaded)
{
    loadSquares({{{0, 0, 0}, 10}});
    TestSeries s;
    loadVolume(s);
    ImageStorage* before = v().imageSt.get();
    optInput = "somewhere";
    openDialog();
    // done without accepted is a cancel; the next routed event, here a display, closes the dialog.
    dirDialog->done = true;
    route(displayEvent());
    EXPECT_EQ(dirDialog, nullptr);
    EXPECT_EQ(optInput, "");
    EXPECT_EQ(v().imageSt.get(), before);
    EXPECT_EQ(store().root["meshes"].rNsa().size(), 1);
    EXPECT_EQ(callLog().redisplays, 2);
}

TEST_F(DialogRouting, OkLoadsTheChosenDirectoryIntoANewStore)
{
    dicomfx::TempDir dir;
    dicomfx::Phantom p;
    dicomfx::writePhantomSeries(dir.path(), p);
    loadSquares({{{0, 0, 0}, 10}});
    optLevel = 100;
    // Set to 0 so the 150 checked below can only come from the new store.
    store().minMeshSize = 0;
    openDialog();
    dirDialog->done = true;
    dirDialog->accepted = true;
    std::snprintf(dirDialog->path, sizeof dirDialog->path, "%s", dir.path().c_str());
    CapturedStream out(std::cout);
    // Any routed event closes a finished dialog; a key works here just as a display does.
    route(keyboardEvent('x', 0, 0, 0));
    EXPECT_EQ(dirDialog, nullptr);
    EXPECT_EQ(optInput, dir.path());
    ASSERT_TRUE(v().imageSt);
    ImageStorage& image = *v().imageSt;
    EXPECT_EQ(image.sliceCount(), p.slices);
    EXPECT_EQ(image.level, 100);  // a new store takes "-l"
    EXPECT_EQ(image.viewWidth, 1024);
    EXPECT_FLOAT_EQ(v().center[0], image.volumeCenter[0]);
    EXPECT_FLOAT_EQ(v().markers[0].z, image.volumeCenter[2]);
    // The new store starts at 150 and holds none of the squares loaded before.
    EXPECT_EQ(store().minMeshSize, 150);
    EXPECT_FALSE(store().root.exists("meshes") && store().root["meshes"].rNsa().size() > 0);
    EXPECT_FALSE(messBox);
    EXPECT_NE(out.text().find("Mess Destroy"), std::string::npos);
    // The load runs under the wait cursor and the message box, and both are gone when it ends.
    EXPECT_EQ(callLog().cursors, std::vector<int>({GLUT_CURSOR_WAIT, GLUT_CURSOR_INHERIT}));
}

TEST_F(DialogRouting, OkOnADirectoryWithoutImagesDropsTheVolumeAndRecovers)
{
    dicomfx::TempDir dir;
    TestSeries s;
    loadVolume(s);
    openDialog();
    dirDialog->done = true;
    dirDialog->accepted = true;
    // The directory is empty, so the load finds no images.
    std::snprintf(dirDialog->path, sizeof dirDialog->path, "%s", dir.path().c_str());
    CapturedStream err(std::cerr);
    route(displayEvent());
    EXPECT_FALSE(v().imageSt);
    EXPECT_FALSE(messBox);
    ASSERT_FALSE(callLog().cursors.empty());
    EXPECT_EQ(callLog().cursors.back(), GLUT_CURSOR_INHERIT);
    // Still 0, not the 150 a newly loaded store had in the test above, so the old store was kept
    // while the volume was dropped.
    EXPECT_EQ(store().minMeshSize, 0);
    key('m');  // the viewer runs on
    EXPECT_TRUE(v().showMarkers);
}

}  // namespace
