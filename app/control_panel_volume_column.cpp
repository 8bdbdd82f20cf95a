// The panel's volume column at the top-right corner: window and level,
// denoising, the sphere view and the series of the directory.
#include <GL/freeglut.h>

#include <cmath>
#include <string>

#include "control_panel.h"
#include "layout_flags.h"
#include "mess_box.h"
#include "caption_text.h"
#include "options.h"
#include "panel_widgets.h"
#include "viewer.h"
#include "viewer_commands.h"
#include "window_calls.h"

namespace {

// A button showing the value; a click expands or folds its slider.
void expandingIntRow(Viewer& viewer, const char* caption, int& value, bool& expanded, float lo, float hi)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginFrame(nv::GroupDefault);
    CaptionText text;
    text.text(caption).integer(value);
    // The caption button toggles the caller's expanded flag, which is kept in the viewer so it
    // lasts between passes; the slider shows only while that flag is set.
    if (ui.button(nv::nullRect, text.c_str())) expanded = !expanded;
    if (expanded && intSlider(ui, lo, hi, value)) requestRedisplay();
    ui.endFrame();
}

// A captioned label (with background) opening a frame for its slider.
void sliderCaption(nv::UIContext& ui, const CaptionText& text)
{
    // Leaves the frame open, so the caller draws the slider and must then call endFrame.
    ui.beginFrame(nv::GroupDefault);
    ui.label(nv::nullRect, text.c_str(), 1);
}

void knnRows(Viewer& viewer, ImageStorage& image)
{
    nv::UIContext& ui = viewer.ui;
    CaptionText text;
    // The weight and lerp thresholds and the residual view are offered only when the log option is
    // set.
    if (optLog) {
        redrawingCheck(viewer, "noise", &image.knnShowResidual);
        sliderCaption(ui, text.clear().text(" WEIGHT_THRESHOLD : ").general(image.knnWeightThreshold, 3, 6));
        if (ui.horizontalSlider(nv::nullRect, 0.001f, 0.5f, &image.knnWeightThreshold)) requestRedisplay();
        ui.endFrame();
        sliderCaption(ui, text.clear().text(" LERP_THRESHOLD : ").general(image.knnLerpThreshold, 3, 6));
        if (ui.horizontalSlider(nv::nullRect, 0.0f, 0.99f, &image.knnLerpThreshold)) requestRedisplay();
        ui.endFrame();
    }
    // ln 0.00005 .. ln 0.05
    sliderCaption(ui, text.clear().text("noise factor: ").general(std::log(image.knnNoise), 3, 6));
    // The caption shows the logarithm of knnNoise rather than the value itself, so 0.001 appears
    // as about -6.91.
    if (logSlider(ui, -9.903487f, -2.995732f, image.knnNoise)) requestRedisplay();
    ui.endFrame();
    sliderCaption(ui, text.clear().text("kernel size: ").integer(image.knnRadius, 6));
    if (intSlider(ui, 1.0f, 5.0f, image.knnRadius)) requestRedisplay();
    ui.endFrame();
}

void waveletRows(Viewer& viewer, ImageStorage& image)
{
    nv::UIContext& ui = viewer.ui;
    CaptionText text;
    // ln 20 .. ln 30000
    sliderCaption(ui, text.clear().text("noise factor: ").general(std::log(image.waveletFactor), 3, 6));
    if (logSlider(ui, 2.995732f, 10.308952f, image.waveletFactor)) requestRedisplay();
    ui.endFrame();
    sliderCaption(ui, text.clear().text("low: ").general(image.waveletLow, 3, 6));
    if (ui.horizontalSlider(nv::nullRect, 0.0f, 1.0f, &image.waveletLow)) requestRedisplay();
    ui.endFrame();
    sliderCaption(ui, text.clear().text("level: ").integer(image.waveletLevels, 6));
    if (intSlider(ui, 0.0f, 9.0f, image.waveletLevels)) requestRedisplay();
    ui.endFrame();
}

void slicedCheck(Viewer& viewer, ImageStorage& image)
{
    // The check reflects whether the texture is valid right now rather than a stored flag, so an
    // invalidation elsewhere unticks it.
    bool on = image.isTextureValid();
    if (!viewer.ui.checkButton(nv::nullRect, "Sliced", &on)) return;
    // Ticking loads the volume texture and unticking invalidates it; the sphere view rows appear
    // only while it is valid.
    if (on)
        image.loadTexture();
    else
        image.invalidateTexture();
    requestRedisplay();
}

void sphereViewRows(Viewer& viewer, ImageStorage& image)
{
    static const char* modes[5] = {"axial", "slice", "maxp", "minp", "rend"};
    nv::UIContext& ui = viewer.ui;
    CaptionText text;
    ui.beginFrame(nv::GroupDefault);

    ui.beginFrame(nv::GroupDefault);
    if (ui.listBox(nv::nullRect, 5, modes, &viewer.sphereMode)) requestRedisplay();
    ui.endFrame();

    // ln 2 .. ln 175
    sliderCaption(ui, text.clear().text("Slice radius : ").general(image.getRadius(), 3, 6));
    // The radius goes through getRadius and setRadius on a local copy, because the slider needs a
    // float it can write.
    float radius = image.getRadius();
    if (logSlider(ui, 0.6931472f, 5.164786f, radius)) {
        image.setRadius(radius);
        requestRedisplay();
    }
    ui.endFrame();

    sliderCaption(ui, text.clear().text("Slice Blend : ").general(image.alpha, 3, 6));
    if (ui.horizontalSlider(nv::nullRect, 0.0f, 1.0f, &image.alpha)) requestRedisplay();
    ui.endFrame();

    ui.endFrame();
}

// The per-series records of the last scan; null when there are none.
const cNameSpaceArray* seriesList(const ImageStorage& image)
{
    // Built once, so every seriesList call, made in every pass, reuses the same key.
    static const std::string key = "seriesArrayHeader";  // looked up without allocating
    // Both the namespace type and the entry's array type are checked, so a scan without series
    // yields null.
    if (image.seriesInfo.type() != tNameSpace) return nullptr;
    const cNameSpace::Map& entries = image.seriesInfo.rNs().entries();
    const auto found = entries.find(key);
    if (found == entries.end() || found->second.value.type() != tNameSpaceArray) return nullptr;
    return &found->second.value.rNsa();
}

// Series number and image count of series i (1-based).
bool seriesCounts(const cNameSpaceArray* series, int i, int& number, int& images)
{
    // i counts from 1, and record i sits at index i - 1, so i 3 reads (*series)[2].
    if (!series || i < 1 || i > series->size()) return false;
    varRef n, count;
    const varRef& record = (*series)[i - 1];
    // SeriesNumber and images must both be present as ints, or false is returned.
    if (!record.find("SeriesNumber", n) || n.type() != tInt || !record.find("images", count) ||
        count.type() != tInt)
        return false;
    number = n.rInt();
    images = count.rInt();
    return true;
}

// Reads series i of the "-in" directory again, from the cached scan.
void rereadSeries(Viewer& viewer, ImageStorage& image, int i)
{
    // Clears the mesh store before the new series is read.
    if (viewer.meshSt) viewer.meshSt->clear();
    image.entry = i;
    // The wait cursor and the message box span the read. Both are undone afterwards even when
    // dicomRead throws, because the catch swallows the exception.
    windowCalls.setCursor(GLUT_CURSOR_WAIT);
    MessInit();
    MessText("Read Dicom");
    try {
        // Reads optInput again, with image.entry, set just above, choosing the series.
        image.dicomRead(optInput.c_str(), nullptr, true);
    } catch (...) {
        // the store reports its own failures
    }
    MessDestroy();
    windowCalls.setCursor(GLUT_CURSOR_INHERIT);
    centerOnVolume(viewer);
    requestRedisplay();
}

void seriesButtons(Viewer& viewer, ImageStorage& image)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginFrame(nv::GroupDefault);
    ui.label(nv::nullRect, "Dicom entries");
    const cNameSpaceArray* series = seriesList(image);
    CaptionText text;
    // Runs up to the entries count but stops at the first series whose record is missing or
    // incomplete.
    for (int i = 1; i <= image.entries; ++i) {
        int number = 0;
        int images = 0;
        if (!seriesCounts(series, i, number, images)) break;
        // The row text is a '>' for the series shown now, or a blank otherwise, then the series
        // number and the image count, each right-aligned in 6, for example ">     3   120".
        text.clear().text(i == image.entry ? ">" : " ").integer(number, 6).integer(images, 6);
        // Clicking the current series does nothing.
        if (ui.button(nv::nullRect, text.c_str()) && i != image.entry) {
            rereadSeries(viewer, image, i);
            // The reread may replace seriesInfo, so the list pointer is fetched again before the
            // next row.
            series = seriesList(image);
        }
    }
    ui.endFrame();
}

void volumeRows(Viewer& viewer, ImageStorage& image)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginFrame(nv::GroupDefault);
    // The window slider spans -2000 to 2000 and the level slider -1000 to 3000; their expanded
    // flags live in the viewer.
    expandingIntRow(viewer, "Window : ", image.window, viewer.showWindowSlider, -2000.0f, 2000.0f);
    expandingIntRow(viewer, "Level : ", image.level, viewer.showLevelSlider, -1000.0f, 3000.0f);
    ui.endFrame();

    redrawingCheck(viewer, "Denoise KNN", &image.knnOn);
    if (image.knnOn) knnRows(viewer, image);
    redrawingCheck(viewer, "Denoise WLT", &image.waveletOn);
    if (image.waveletOn) waveletRows(viewer, image);
    redrawingCheck(viewer, "View Image", &image.show2D);
    redrawingCheck(viewer, "Im/Mesh", &viewer.imageInFront);
    slicedCheck(viewer, image);
    // The sphere view rows show only while the volume texture is loaded.
    if (image.isTextureValid()) sphereViewRows(viewer, image);
    // The series buttons appear only when the scan found more than one entry.
    if (image.entries > 1) seriesButtons(viewer, image);
}

}  // namespace

void drawVolumeColumn(Viewer& viewer)
{
    nv::UIContext& ui = viewer.ui;
    ui.beginGroup(layout::kTopRightColumn);
    ui.beginFrame(nv::GroupDefault);
    // The group and frame are opened even without a volume, in which case the column is an empty
    // frame.
    if (viewer.imageSt) volumeRows(viewer, *viewer.imageSt);
    ui.endFrame();
    ui.endGroup();
}
