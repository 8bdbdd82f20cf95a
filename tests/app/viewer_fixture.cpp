/*
 * Builds and tears down the ViewerTest fixture: each test gets a new Viewer in the shared test GL
 * window at 1024 by 900, with the options at their usage defaults and a mesh store whose
 * minMeshSize is 0. The window-toolkit calls are replaced by lambdas that write to one file-wide
 * log, which SetUp clears last so that calls made during setup are not counted. TearDown puts the
 * GLUT call table back and frees the message box, the directory dialog and the viewer. The input
 * helpers build event records and pass them to processEvent.
 */
#include "viewer_fixture.h"

#include <unistd.h>

#include "dir_dialog.h"
#include "dir_listing.h"
#include "gpu_test_window.h"
#include "init_and_run.h"
#include "mess_box.h"
#include "mesh_prepare.h"
#include "meshtools_fixtures.h"
#include "options.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

// Shared by every lambda below; tests read it through callLog().
WindowCallLog record;

WindowCalls recordingCalls()
{
    WindowCalls calls;
    calls.postRedisplay = [] { ++record.redisplays; };
    calls.fullScreen = [] { ++record.fullScreens; };
    calls.reshapeWindow = [](int w, int h) { record.reshapes.emplace_back(w, h); };
    calls.positionWindow = [](int x, int y) { record.positions.emplace_back(x, y); };
    calls.setCursor = [](int shape) { record.cursors.push_back(shape); };
    calls.exitProgram = [](int status) { record.exits.push_back(status); };
    calls.elapsedMs = [] { return record.elapsed; };
    return calls;
}

// Runs in both SetUp and TearDown, so an option one test sets never carries into the next test.
void resetOptions()
{
    optInput.clear();
    optOutput.clear();
    optReject = true;
    optLog = false;
    optProcess = false;
    optEntry = 1;
    optLevel = -450;
    optMinMeshSize = 150;
    optColorDebug = false;
    optBorder = 25;
}

}  // namespace

WindowCallLog& callLog() { return record; }

void ViewerTest::SetUp()
{
    testGpuContext();
    testWindowSize(1024, 900);
    resetOptions();
    windowCalls = recordingCalls();
    viewer = new Viewer;
    setCameraStart(*viewer);
    viewer->meshSt = std::make_unique<MeshStorage>();
    viewer->meshSt->minMeshSize = 0;
    onReshape(*viewer, 1024, 900);
    // Cleared after onReshape so that any calls made during setup do not show up in a test's
    // counts.
    record = WindowCallLog{};
}

void ViewerTest::TearDown()
{
    MessDestroy();
    delete dirDialog;
    dirDialog = nullptr;
    delete viewer;
    viewer = nullptr;
    windowCalls = glutWindowCalls();
    resetOptions();
}

void ViewerTest::loadVolume(const TestSeries& s)
{
    v().imageSt = std::make_unique<ImageStorage>();
    feedSeries(*v().imageSt, s);
    centerOnVolume(v());
    // Centring comes before the reshape, the same order that start-up uses.
    onReshape(v(), 1024, 900);
}

void ViewerTest::loadSquares(const std::vector<std::pair<nv::vec3, float>>& squares)
{
    varRef root;
    root.create(tNameSpace);
    root.add("meshes", cNameSpaceArray());
    // Each (centre, half size) pair becomes one square record; the whole root is replaced before
    // the meshes are prepared.
    for (const auto& [c, h] : squares) root["meshes"].rNsa().push_back(squareRecord(c.x, c.y, c.z, h));
    store().root = root;
    prepareMeshes(store(), false, false, false);
}

void ViewerTest::straightCamera()
{
    v().examine.examineManipulator.rotation = {0, 0, 0, 1};
    v().center[0] = v().center[1] = v().center[2] = 0;
    v().markers[0] = {};
    v().zoom = 1;
}

void ViewerTest::frame() { route(displayEvent()); }

void ViewerTest::key(int k, int mod, int x, int y) { route(keyboardEvent(static_cast<unsigned char>(k), x, y, mod)); }

void ViewerTest::special(int k, int mod, int x, int y) { route(specialKeyEvent(k, x, y, mod)); }

void ViewerTest::mouse(int button, int state, int x, int y, int mod) { route(mouseEvent(button, state, x, y, mod)); }

void ViewerTest::motion(int x, int y) { route(motionEvent(x, y)); }

void ViewerTest::route(varRef event) { processEvent(event); }

ScopedWorkDir::ScopedWorkDir(const std::string& dir)
{
    old_ = currentDirectory();
    // old_ is saved first; because a throwing constructor means the destructor never runs, the
    // process stays in its old directory.
    if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir");
}

ScopedWorkDir::~ScopedWorkDir()
{
    // A failure to return to old_ is ignored, so the destructor never throws.
    if (::chdir(old_.c_str()) != 0) {
    }
}
