/*
 * Starts the viewer. The camera binds panning to Ctrl with the left button and resets the view.
 * The stores are filled from the input, then callbacks are registered and the main loop entered. A
 * mesh file is tried first; if it throws, a dump is read, and if that throws too, a DICOM series.
 * The image store is dropped when all fail. Start-up exceptions are only traced, and the main loop
 * runs only if a window exists.
 */
#include "init_and_run.h"

#include <GL/freeglut.h>

#include <iostream>

#include "gpu_util_context.h"
#include "mesh_load.h"
#include "options.h"
#include "trace.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_callbacks.h"

namespace {

const nv::quaternion kMeshStartRotation{0.627331f, -0.0202916f, -0.0263487f, -0.778037f};

bool loadMeshInput(Viewer& viewer)
{
    MeshStorage& store = *viewer.meshSt;
    try {
        loadMeshFile(store.root, optInput.c_str());
    } catch (...) {
        store.clear();  // nothing half-read stays in the store
        return false;
    }
    viewer.examine.examineManipulator.rotation = kMeshStartRotation;
    // A loaded mesh widens the zoom range and sets optProcess, so initAndRun calls makeMesh right
    // after loading.
    viewer.maxZoom = 200.0f;
    viewer.minZoom = 0.01f;
    optProcess = true;
    return true;
}

void loadVolumeInput(Viewer& viewer)
{
    TRACE("Mesh Read Error");
    viewer.imageSt = std::make_unique<ImageStorage>();
    ImageStorage& image = *viewer.imageSt;
    try {
        try {
            image.readDump(optInput.c_str());
            image.level = optLevel;
            // minMeshSize takes optMinMeshSize after a dump read, or after a DICOM read without an
            // output path; with an output path it stays 0.
            viewer.meshSt->minMeshSize = optMinMeshSize;
        } catch (...) {
            image.entry = optEntry;
            image.reject = optReject;
            image.log = optLog;
            // An empty input throws into the outer handler, which drops the image store.
            if (optInput.empty()) throw "not file";
            if (optOutput.empty()) {
                image.dicomRead(optInput.c_str(), nullptr, false);
                viewer.meshSt->minMeshSize = optMinMeshSize;
            } else {
                image.dicomRead(optInput.c_str(), optOutput.c_str(), false);
            }
        }
    } catch (...) {
        viewer.imageSt.reset();
    }
}

void registerCallbacks()
{
    glutReshapeFunc(reshapeCallback);
    // The window size is requested here and again just before the main loop.
    glutReshapeWindow(1024, 900);
    glutDisplayFunc(displayCallback);
    glutKeyboardFunc(keyboardCallback);
    glutSpecialFunc(specialCallback);
    glutMotionFunc(motionCallback);
    glutMouseFunc(mouseCallback);
    glutDialsFunc(dialsCallback);
    glutButtonBoxFunc(dialsCallback);
}

// GLUT's init state is tested first, so glutGetWindow is only asked once GLUT is initialised.
bool windowExists() { return glutGet(GLUT_INIT_STATE) && glutGetWindow() != 0; }

}  // namespace

void setCameraStart(Viewer& viewer)
{
    nv::ExamineManipulator& camera = viewer.examine.examineManipulator;
    camera.panButton = nv::MouseButtonLeft;
    camera.panModifier = nv::ModifierCtrl;
    viewReset(viewer);  // the start values are those of the view reset
}

void loadStartInput(Viewer& viewer)
{
    viewer.meshSt = std::make_unique<MeshStorage>();
    viewer.meshSt->minMeshSize = 0;
    viewer.imageSt.reset();
    // The volume path runs only when the mesh read failed.
    if (!loadMeshInput(viewer)) loadVolumeInput(viewer);
    TRACE("TRY?");
    if (viewer.imageSt) centerOnVolume(viewer);
}

void initAndRun(Viewer& viewer)
{
    setCameraStart(viewer);
    try {
        createGpuContext();
        loadStartInput(viewer);
        registerCallbacks();
        // An exception from the context, input or callbacks skips the remaining steps and is only
        // traced.
        if (optProcess) makeMesh(viewer);
    } catch (...) {
        TRACE("ERRPR");
    }
    if (!windowExists()) {
        std::cerr << "No window could be opened" << std::endl;
        return;
    }
    glutReshapeWindow(1024, 900);
    glutMainLoop();
}
