#include "robust_area.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "caption_text.h"
#include "options.h"
#include "program_copy.h"
#include "quiet_streams.h"

namespace {

struct WindowSize {
    int w;
    int h;
};

// The window, then full screen.
const WindowSize kSizes[] = {{kWindowW, kWindowH}, {kFullW, kFullH}};

ScreenRect onScreen(const nv::Rect& r, int height = kWindowH) { return {r.x, height - (r.y + r.h), r.w, r.h}; }

ScreenRect overlap(const ScreenRect& a, const ScreenRect& b)
{
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    return {x, y, std::max(right - x, 0), std::max(bottom - y, 0)};
}

// r without a band of m pixels along its edges, clear of its neighbours.
ScreenRect core(const ScreenRect& r, int m)
{
    return {r.x + m, r.y + m, std::max(r.w - 2 * m, 1), std::max(r.h - 2 * m, 1)};
}

void addControls(std::vector<ScreenRect>& to, const std::vector<nv::Rect>& rects)
{
    for (const nv::Rect& r : rects) {
        const ScreenRect c = onScreen(r);
        const auto same = [&](const ScreenRect& o) { return o.x == c.x && o.y == c.y && o.w == c.w && o.h == c.h; };
        if (std::none_of(to.begin(), to.end(), same)) to.push_back(c);
    }
}

// Where the widget with this text is in a pass of a window `height` high.
ScreenRect placeOf(PassMirror& pass, const std::string& text, int height = kWindowH)
{
    const WidgetImage w = pass.locate(text);
    EXPECT_TRUE(w.found) << text;
    return onScreen(w.r, height);
}

// The program's viewer in a window of w x h after its start-up read.
std::unique_ptr<ViewerCopy> loaded(const std::string& volumeDir, const WindowSize& size = kSizes[0])
{
    auto copy = std::make_unique<ViewerCopy>(size.w, size.h);
    copy->load(volumeDir, 1);
    return copy;
}

struct Menu {
    unsigned mask;
    const char* button;
    std::vector<const char*> entries;
};

// The menus and their entries; "Quit/Exit" left out.
const std::vector<Menu>& menus()
{
    static const std::vector<Menu> table{
        {MenuFile, "File", {"Open Dicom Dir"}},
        {MenuSelected,
         "Selected",
         {"MoveSelected to Junk D or Del", "Move Out of Selected to Junk CTRL-S", "Move Out of Screen to Junk CTRL-D",
          "Deselect (Esc)"}},
        {MenuPresetOrientation,
         "Preset Orientation",
         {"From Up", "From Down", "From Right", "From Left", "From Face", "From Back"}},
        {MenuPresetWL, "Preset WL", {"P.F", "Brain", "IAC", "Spine", "Bone", "Lung", "Abdomen", "Liver"}},
        {MenuMakeMesh, "Make Mesh", {"Lung", "Bones", "Current (Enter)"}},
    };
    return table;
}

// The view column at its widest: markers listed, every slider unfolded.
void unfoldViewColumn(Viewer& v)
{
    v.showMarkers = true;
    const nv::vec3 point = v.markers[0];
    v.markers.resize(3, point);
    v.showXyzSliders = v.showMinMeshSizeSlider = true;
    v.meshColor = true;
}

// Where the panel and the dialog have controls, in the states the panel
// passes here are put in (every menu open, every row shown), and where no
// button may go: "Quit/Exit", and the dialog's roots in either size, whose
// listings are the whole file system.
void addRandomTargets(InputArea& area, const std::string& volumeDir, const std::string& runDir)
{
    const auto copy = loaded(volumeDir);
    Viewer& v = copy->v;
    addControls(area.targets, copy->panel.controls());
    for (const Menu& menu : menus()) {
        v.openMenu = menu.mask;
        addControls(area.targets, copy->panel.controls());
        MenuRects rects;
        rects.button = placeOf(copy->panel, menu.button);
        for (const char* entry : menu.entries) rects.entries.push_back(placeOf(copy->panel, entry));
        area.menus.push_back(rects);
    }
    v.openMenu = MenuFile;
    area.forbidden.push_back(placeOf(copy->panel, "Quit/Exit"));

    v.openMenu = MenuNone;
    unfoldViewColumn(v);
    v.showWindowSlider = v.showLevelSlider = true;
    v.imageSt->knnOn = v.imageSt->waveletOn = true;
    addControls(area.targets, copy->panel.controls());

    addControls(area.targets, DialogCopy(runDir).pass.controls());
    for (const WindowSize& size : kSizes) {
        DialogCopy dialog(runDir, size.w, size.h);
        for (const std::string& root : dialog.dialog->listing->roots)
            area.forbidden.push_back(placeOf(dialog.pass, root.substr(0, 24), size.h));
    }
}

// A dialog button in either size: in the other size the click falls on the
// dialog's empty middle, or on the viewer.
std::vector<AimStep> dialogButton(const std::string& runDir, const char* text)
{
    std::vector<AimStep> steps;
    for (const WindowSize& size : kSizes) {
        DialogCopy dialog(runDir, size.w, size.h);
        steps.push_back({{core(placeOf(dialog.pass, text, size.h), 2)}});
    }
    return steps;
}

// "File", "Open Dicom Dir", "..", "OK": the dialog reads the tree above the
// directory it opened in.
Aim dialogAim(const std::string& volumeDir, const std::string& runDir)
{
    Aim aim{"dialog", dialogButton(runDir, "Cancel")};
    const auto copy = loaded(volumeDir);
    aim.steps.push_back({{core(placeOf(copy->panel, "File"), 2)}});
    copy->v.openMenu = MenuFile;
    aim.steps.push_back({{core(placeOf(copy->panel, "Open Dicom Dir"), 2)}});
    DialogCopy dialog(runDir);
    aim.steps.push_back({{core(placeOf(dialog.pass, ".."), 2)}});
    for (const AimStep& ok : dialogButton(runDir, "OK")) aim.steps.push_back(ok);
    return aim;
}

// "Make Mesh", then "Lung" or "Bones": where they are in every layout of the
// view column (to the left of the menu) that the mirror takes, folded or
// unfolded, with the current point's caption as short as it gets and at
// the centres of the volumes the run reads.
Aim menuAim(const std::string& volumeDir, const std::string& runDir)
{
    Aim aim{"menu", dialogButton(runDir, "Cancel")};
    std::vector<std::unique_ptr<ViewerCopy>> layouts;
    for (const std::string& dir : {volumeDir, runDir + "/small"})
        for (int unfolded = 0; unfolded < 2; ++unfolded)
            for (int shortest = 0; shortest < 2; ++shortest) {
                layouts.push_back(loaded(dir));
                Viewer& v = layouts.back()->v;
                if (unfolded) unfoldViewColumn(v);
                if (shortest) v.markers[0] = {0, 0, 0};
            }
    const auto common = [&](const char* text) {
        ScreenRect r = placeOf(layouts[0]->panel, text);
        for (const auto& copy : layouts) r = overlap(r, placeOf(copy->panel, text));
        return core(r, 2);
    };
    aim.steps.push_back({{common("Make Mesh")}});
    for (const auto& copy : layouts) copy->v.openMenu = MenuMakeMesh;
    aim.steps.push_back({{common("Lung"), common("Bones")}});
    return aim;
}

// A press at the left end of the window slider, a click on the "Window"
// button and another press there: the row unfolded, the first press hits
// the slider and the second falls beside the "Level" button; folded, the
// other way round. The same in full screen.
Aim sliderAim(const std::string& volumeDir, const std::string& runDir, std::vector<WidgetImage>& windowAtMinimum)
{
    Aim aim{"slider", dialogButton(runDir, "Cancel")};
    WidgetImage inWindow;
    for (const WindowSize& size : kSizes) {
        const auto copy = loaded(volumeDir, size);
        Viewer& v = copy->v;
        ImageStorage& image = *v.imageSt;
        // The button where its shortest and longest values leave it.
        image.window = 0;
        ScreenRect button = placeOf(copy->panel, "Window : 0", size.h);
        image.window = -2000;
        button = overlap(button, placeOf(copy->panel, "Window : -2000", size.h));
        const std::vector<nv::Rect> folded = copy->panel.controls(PaintOp::Slider);
        v.showWindowSlider = true;
        const std::vector<nv::Rect> unfolded = copy->panel.controls(PaintOp::Slider);
        const auto isNew = [&](const nv::Rect& r) {
            return std::none_of(folded.begin(), folded.end(), [&](const nv::Rect& f) { return f == r; });
        };
        const auto slider = std::find_if(unfolded.begin(), unfolded.end(), isNew);
        EXPECT_NE(slider, unfolded.end());
        if (slider == unfolded.end()) continue;
        // Left of the knob's middle at the slider's minimum.
        const ScreenRect s = onScreen(*slider, size.h);
        const ScreenRect end{s.x, s.y + 2, 7, s.h - 4};
        for (const ScreenRect& r : {end, core(button, 2), end}) aim.steps.push_back({{r}});

        if (size.h == kWindowH) {
            inWindow = copy->panel.widget("Window : -2000");
            windowAtMinimum.push_back(inWindow);
            continue;
        }
        // The same text where full screen shows it (the mirror's pixels come
        // from a window of the normal size).
        const ScreenRect from = onScreen(inWindow.r), to = placeOf(copy->panel, "Window : -2000", size.h);
        WidgetImage moved = inWindow;
        moved.r.x += to.x - from.x;
        moved.rt.x += to.x - from.x;
        moved.r.y -= to.y - from.y;
        moved.rt.y -= to.y - from.y;
        windowAtMinimum.push_back(moved);
    }
    return aim;
}

// The caption of the button of series i with its images, series `current` shown.
std::string seriesCaption(int i, int images, int current)
{
    CaptionText text;
    text.text(i == current ? ">" : " ").integer(i, 6).integer(images, 6);
    return text.c_str();
}

// The series buttons in every layout of the volume column (the rows above
// them folded or not, the sphere view on or off) and with either series
// shown, from the lowest place to the highest, in full screen first: below
// the buttons of the layout at hand the clicks fall past the column, and the
// first one on a button not shown reads that series.
Aim seriesAim(const std::string& volumeDir, const std::string& runDir)
{
    Aim aim{"series", dialogButton(runDir, "Cancel")};
    for (auto size = std::rbegin(kSizes); size != std::rend(kSizes); ++size) {
        const auto copy = loaded(volumeDir, *size);
        Viewer& v = copy->v;
        ImageStorage& image = *v.imageSt;
        std::vector<ScreenRect> places;
        for (int sphere = 0; sphere < 2; ++sphere) {
            if (sphere) image.loadTexture();
            for (int rows = 0; rows < 16; ++rows) {
                v.showWindowSlider = rows & 1;
                v.showLevelSlider = rows & 2;
                image.knnOn = rows & 4;
                image.waveletOn = rows & 8;
                for (int current = 1; current <= 2; ++current)
                    for (const auto& [i, images] : {std::pair{1, 64}, {2, 32}}) {
                        const WidgetImage w = copy->panel.locate(seriesCaption(i, images, current));
                        const ScreenRect r = onScreen(w.r, size->h);
                        if (w.found && r.y + r.h <= size->h) places.push_back(r);
                    }
            }
        }
        EXPECT_FALSE(places.empty());
        std::sort(places.begin(), places.end(), [](const ScreenRect& a, const ScreenRect& b) { return a.y > b.y; });
        int last = size->h;
        for (const ScreenRect& r : places) {
            if (last - r.y < 4) continue;
            last = r.y;
            // The buttons' right part: their captions differ in width at the left.
            aim.steps.push_back({{ScreenRect{r.x + r.w - 26, r.y + 3, 22, r.h - 6}}});
        }
    }
    return aim;
}

}  // namespace

RobustArea robustArea(const std::string& volumeDir, const std::string& runDir)
{
    QuietStreams quiet;  // the reads' and the dialogs' listings
    optColorDebug = true;  // as the program's "-c 1"
    optLog = true;         // and "-v 1"
    RobustArea area;
    area.input.width = kWindowW;
    area.input.height = kWindowH;
    addRandomTargets(area.input, volumeDir, runDir);
    area.input.aims = {dialogAim(volumeDir, runDir), menuAim(volumeDir, runDir),
                       sliderAim(volumeDir, runDir, area.windowAtMinimum), seriesAim(volumeDir, runDir)};
    return area;
}
