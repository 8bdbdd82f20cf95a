// The application object: camera, control-panel context, the two stores,
// window size, drag state, markers and every view switch.
#pragma once

#include <memory>
#include <vector>

#include "glut_manipulator.h"
#include "glut_ui_context.h"
#include "image_storage.h"
#include "mesh_storage.h"
#include "nv_math.h"

// Menus of the control panel's menu bar (Viewer::openMenu).
enum PanelMenu : unsigned {
    MenuNone = 0,
    MenuFile = 1,
    MenuPresetWL = 2,
    MenuPresetOrientation = 4,
    MenuMakeMesh = 8,
    MenuSelected = 16,
};

struct Viewer {
    nv::GlutExamine examine;
    nv::GlutUIContext ui;
    std::unique_ptr<MeshStorage> meshSt;
    std::unique_ptr<ImageStorage> imageSt;
    int width = 0;
    int height = 0;
    int savedWidth = 0;
    int savedHeight = 0;
    int pressX = 0;
    int pressY = 0;
    int pressWindow = 0;
    int pressLevel = 0;
    bool wlDrag = false;
    // Element 0 is the current point; the markers proper start at 1.
    std::vector<nv::vec3> markers{nv::vec3{}};
    float center[3] = {0, 0, 0};
    bool syncCenter = false;
    double zeroPlaneDepth = 0.0;
    float zoom = 1.0f;
    float zoomAtPress = 1.0f;
    bool fillPolygons = true;
    bool halfTransparent = false;
    bool fullScreen = false;
    bool imageInFront = false;
    bool leftDrag = false;
    bool zoomDrag = false;
    bool showMarkers = false;
    int currentMarker = 0;
    bool showXyzSliders = false;
    bool showMinMeshSizeSlider = false;
    bool showWindowSlider = false;
    bool showLevelSlider = false;
    bool clipZeroPlane = false;
    int cullMode = 0;    // 0 none, 1 front faces, 2 back faces
    int sphereMode = 0;  // 0 axial, 1 slice, 2 maxp, 3 minp, 4 rend
    bool showHelp = false;
    unsigned openMenu = MenuNone;
    bool meshColor = false;
    float maxZoom = 30.0f;
    float minZoom = 0.3f;
    float lightPos[4] = {40000.0f, 40000.0f, 40000.0f, 1.0f};
};

// The one viewer, reachable from every handler; null before main builds it.
extern Viewer* viewer;
