// processEvent: the one routing point of every window event.
#include <GL/freeglut.h>

#include <exception>
#include <iostream>

#include "dir_dialog.h"
#include "mess_box.h"
#include "options.h"
#include "ui_event.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "viewer_handlers.h"
#include "window_calls.h"

namespace {

// Dispatches by eventType, reading each type's fields by name; dial and unknown types are ignored.
void routeToViewer(Viewer& viewer, varRef& event)
{
    switch (event["eventType"].rInt()) {
    case EVENT_DISPLAY:
        displayFrame(viewer);
        break;
    case EVENT_KEYBOARD:
        onKey(viewer, event);
        break;
    case EVENT_SKEYBOARD:
        onSpecialKey(viewer, event);
        break;
    case EVENT_RESHAPE:
        onReshape(viewer, event["w"].rInt(), event["h"].rInt());
        break;
    case EVENT_MOUSE_BUTTON:
        onMouseButton(viewer, event["button"].rInt(), event["state"].rInt(), event["mod"].rInt(),
                      event["x"].rInt(), event["y"].rInt());
        break;
    case EVENT_MOUSE_MOTION:
        onMouseMotion(viewer, event["x"].rInt(), event["y"].rInt());
        break;
    default:
        break;
    }
}

// The directory chosen in the dialog replaces the meshes and the volume; a
// failed read leaves the viewer without a volume.
void loadChosenDirectory(Viewer& viewer)
{
    // Old meshes are cleared first so they never sit beside the new volume.
    if (viewer.meshSt) viewer.meshSt->clear();
    if (!viewer.imageSt) {
        // A new volume store starts from the options; an existing one keeps its settings except
        // entry and reject, set below.
        viewer.imageSt = std::make_unique<ImageStorage>();
        viewer.imageSt->entry = optEntry;
        viewer.imageSt->reject = optReject;
        viewer.imageSt->log = optLog;
        viewer.imageSt->level = optLevel;
    }
    MessInit();
    MessText("Load Dicom!");
    // Every dialog load reads entry 1, overriding the -e value set just above.
    viewer.imageSt->entry = 1;
    bool loaded = false;
    try {
        windowCalls.setCursor(GLUT_CURSOR_WAIT);
        ImageStorage& image = *viewer.imageSt;
        image.reject = optReject;
        image.dicomRead(optInput.c_str(), nullptr, false);
        centerOnVolume(viewer);
        // Reshaping at the current size passes the window size to the new store and resets
        // projection and camera.
        onReshape(viewer, viewer.width, viewer.height);
        loaded = true;
    } catch (...) {
        // Any throw from the read or centring drops the whole volume store, so later code sees
        // imageSt null.
        viewer.imageSt.reset();
    }
    // The minimum mesh size comes from -m only after a successful load and only while still 0.
    if (loaded && viewer.meshSt && viewer.meshSt->minMeshSize == 0) viewer.meshSt->minMeshSize = optMinMeshSize;
    // Cursor and box are restored on both paths, since the catch swallows the failure.
    windowCalls.setCursor(GLUT_CURSOR_INHERIT);
    MessDestroy();
    requestRedisplay();
}

// The path is taken only when the dialog was accepted; a cancelled or empty choice just redraws.
void closeDialog(Viewer& viewer)
{
    optInput = "";
    if (dirDialog->accepted) optInput = dirDialog->path;
    delete dirDialog;
    dirDialog = nullptr;
    requestRedisplay();
    if (optInput.empty()) {
        requestRedisplay();
        return;
    }
    loadChosenDirectory(viewer);
}

// An open progress box swallows every event, drawing itself on display events; with a dialog open,
// events go to the dialog, which closes once done.
void routeEvent(varRef& event)
{
    if (messBox) {
        if (event["eventType"].rInt() == EVENT_DISPLAY) MessDraw(*messBox);
        return;
    }
    // Events before main builds the viewer are dropped.
    if (!viewer) return;
    if (!dirDialog) {
        routeToViewer(*viewer, event);
        return;
    }
    dirDialog->onEvent(event);
    if (dirDialog->done) closeDialog(*viewer);
}

void reportFailure(const char* text)
{
    std::cerr << "\nError: " << text << " (event dropped)" << std::endl;
}

}  // namespace

void processEvent(varRef& event)
{
    try {
        addIntField(event, "elapsed", windowCalls.elapsedMs());
        if (optLog) {
            event.dump("event::");
            std::cout << "\n";
        }
        routeEvent(event);
    } catch (const char* text) {
        // A thrown null C string is reported as empty text.
        reportFailure(text ? text : "");
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown failure");
    }
}
