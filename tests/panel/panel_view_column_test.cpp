// The view column below "File": switches, markers, the current point, zoom,
// minimum mesh size, culling, full screen and the debugging mesh colour.
#include <cmath>
#include <string>
#include <vector>

#include "options.h"
#include "panel_fixture.h"
#include "viewer_handlers.h"

namespace {

class ViewColumn : public PanelTest {
protected:
    // Rows of the marker list (the first list box when it is shown).
    std::vector<std::string> markerRows() const
    {
        // listRows(0) is the first list box, which is the culling list when markers are hidden;
        // rfind at position 0 is a prefix test, so only rows starting with "Marker " count, and
        // anything else gives an empty list.
        const std::vector<std::string> rows = panel->listRows(0);
        return !rows.empty() && rows[0].rfind("Marker ", 0) == 0 ? rows : std::vector<std::string>{};
    }
};

TEST_F(ViewColumn, ChecksToggleTheirSwitches)
{
    struct Switch {
        const char* text;
        bool* state;
    };
    // Each switch is expected to start off: the first click must turn it on and the second off
    // again.
    const Switch switches[] = {{"clip Zero Plane ", &v().clipZeroPlane},
                               {"Markers", &v().showMarkers},
                               {"Opacity ", &v().halfTransparent},
                               {"Junk", &store().junkView}};
    for (const Switch& s : switches) {
        for (bool expected : {true, false}) {
            // The count is read before each click, so every single toggle must request at least
            // one redraw of its own.
            const int redisplays = callLog().redisplays;
            panel->click(s.text);
            EXPECT_EQ(*s.state, expected) << s.text;
            EXPECT_GT(callLog().redisplays, redisplays) << s.text;
        }
    }
}

TEST_F(ViewColumn, SyncCenterMovesTheCentreToTheCurrentPoint)
{
    withVolume(blockVolume());
    // markers[0] is the current point; turning sync on copies it into the view centre and the
    // volume cursor.
    v().markers[0] = {10, 20, 30};
    v().center[0] = v().center[1] = v().center[2] = 0;
    panel->click("sync Center ");
    EXPECT_TRUE(v().syncCenter);
    EXPECT_FLOAT_EQ(v().center[0], 10);
    EXPECT_FLOAT_EQ(v().center[2], 30);
    EXPECT_FLOAT_EQ(v().imageSt->cursorWorld[1], 20);

    // The second click turns sync off, yet the new point (5, 5, 5) still reaches the volume cursor
    // while the centre keeps 10.
    v().markers[0] = {5, 5, 5};
    panel->click("sync Center ");
    EXPECT_FALSE(v().syncCenter);
    EXPECT_FLOAT_EQ(v().center[0], 10) << "turning it off leaves the centre";
    EXPECT_FLOAT_EQ(v().imageSt->cursorWorld[0], 5) << "the cursor follows in both directions";
}

TEST_F(ViewColumn, MarkerRowsAddSelectOverwriteAndRemove)
{
    panel->click("Markers");
    EXPECT_TRUE(panel->shows("Add Marker"));
    EXPECT_TRUE(panel->shows("Center := Mesh center"));
    EXPECT_FALSE(panel->shows("Remove Marker"));
    EXPECT_FALSE(panel->shows("To Marker"));
    EXPECT_TRUE(markerRows().empty());

    // Each "Add Marker" appends a copy of the current point, so after two adds there are three
    // entries: the point and two markers.
    v().markers[0] = {0, 0, 0};
    panel->click("Add Marker");
    v().markers[0] = {3, 4, 0};
    panel->click("Add Marker");
    ASSERT_EQ(v().markers.size(), 3u);
    EXPECT_EQ(v().currentMarker, 1);
    // Distances are from the point (3, 4, 0): Marker 1 at the origin is 5.0 mm away, Marker 2 is
    // the point itself at 0.0 mm. currentMarker 1 picks the second row, the marker added last.
    EXPECT_EQ(markerRows(), (std::vector<std::string>{"Marker 1 ->   5.0 mm", "Marker 2 ->   0.0 mm"}));
    EXPECT_TRUE(panel->shows("Remove Marker"));
    EXPECT_TRUE(panel->shows("To Marker"));

    // The top row: the current point jumps to the first marker.
    panel->clickListRow(0);
    EXPECT_EQ(v().currentMarker, 0);
    EXPECT_FLOAT_EQ(v().markers[0].x, 0);
    EXPECT_FLOAT_EQ(v().markers[0].y, 0);
    // The point is now at the origin, so the distances swap: 0.0 and 5.0.
    EXPECT_EQ(markerRows(), (std::vector<std::string>{"Marker 1 ->   0.0 mm", "Marker 2 ->   5.0 mm"}));

    // "To Marker" overwrites the current marker with the current point.
    v().markers[0] = {0, 0, 12};
    // A plain pass refreshes the rows: with the point at (0, 0, 12), Marker 1 at the origin reads
    // 12.0 mm.
    panel->pass();
    EXPECT_EQ(markerRows()[0], "Marker 1 ->  12.0 mm");
    panel->click("To Marker");
    EXPECT_FLOAT_EQ(v().markers[1].z, 12);
    // Marker 1 now holds the point (0.0 mm); Marker 2 at (3, 4, 0) is sqrt(9 + 16 + 144) = 13.0 mm
    // away.
    EXPECT_EQ(markerRows(), (std::vector<std::string>{"Marker 1 ->   0.0 mm", "Marker 2 ->  13.0 mm"}));

    // currentMarker 0 is Marker 1, the entry at index 1, so the entry behind it moves up into its
    // place.
    panel->click("Remove Marker");
    ASSERT_EQ(v().markers.size(), 2u);
    EXPECT_FLOAT_EQ(v().markers[1].x, 3) << "marker 1 removed, marker 2 moved up";
    EXPECT_EQ(v().currentMarker, 0);
    panel->click("Remove Marker");
    EXPECT_EQ(v().markers.size(), 1u);
    EXPECT_EQ(v().currentMarker, 0) << "kept when the last marker goes";
    EXPECT_FALSE(panel->shows("Remove Marker"));
}

TEST_F(ViewColumn, RemovingAnIndexBeyondTheMarkersTakesTheLastAndNeverThePoint)
{
    v().showMarkers = true;
    // Index 0 is the point (9, 9, 9), followed by three markers.
    v().markers = {{9, 9, 9}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    for (int current : {7, -1}) {
        v().currentMarker = current;
        // The pass draws "Remove Marker" for the state just set, so the click finds it.
        panel->pass();
        panel->click("Remove Marker");
        EXPECT_FLOAT_EQ(v().markers[0].x, 9) << current;
        // Both out-of-range currents, 7 and -1, remove the last marker and leave the current index
        // on the new last one: size 3 gives 1, then size 2 gives 0.
        EXPECT_EQ(v().currentMarker, static_cast<int>(v().markers.size()) - 2) << current;
    }
    EXPECT_EQ(v().markers.size(), 2u);
    EXPECT_FLOAT_EQ(v().markers[1].x, 1);
}

TEST_F(ViewColumn, CenterOnTheMeshesMovesTheCurrentPoint)
{
    // One square centred at (100, 50, 0); the button moves both the synced centre and the point to
    // that centre.
    loadSquares({{{100, 50, 0}, 4.0f}});
    v().showMarkers = true;
    v().syncCenter = true;
    panel->pass();
    panel->click("Center := Mesh center");
    EXPECT_FLOAT_EQ(v().center[0], 100);
    EXPECT_FLOAT_EQ(v().markers[0].x, 100);
    EXPECT_FLOAT_EQ(v().markers[0].y, 50);
}

TEST_F(ViewColumn, CoordinateSlidersSpanTheVolumeBoxElseTheMeshBox)
{
    v().markers[0] = {12.5f, -3.25f, 100};
    panel->pass();
    const PaintCall* xyz = panel->findPrefix(" xyz  : ");
    ASSERT_TRUE(xyz);
    // The three coordinates are right-aligned and keep only their significant digits: 12.5, -3.25
    // and 100.
    EXPECT_EQ(xyz->text, " xyz  :     12.5,   -3.25,     100");
    const size_t sliders = painter.callsOf(PaintOp::Slider).size();
    panel->click(xyz->text);
    EXPECT_TRUE(v().showXyzSliders);
    // Clicking the caption expands one slider per axis.
    EXPECT_EQ(painter.callsOf(PaintOp::Slider).size(), sliders + 3);

    // Without a volume: the mesh box. The right end gives centre + size / 2.
    loadSquares({{{100, 50, 0}, 4.0f}});
    panel->pass();
    const PaintCall* sx = sliderAfter(panel->findPrefix(" xyz  : ")->text);
    ASSERT_TRUE(sx);
    // Dragging 20 pixels past the right end clamps to the top of the mesh box on x.
    dragSlider(*sx, sx->inner.w + 20);
    EXPECT_FLOAT_EQ(v().markers[0].x, store().center[0] + store().size[0] / 2);

    // With a volume: the volume box.
    withVolume(blockVolume());
    v().syncCenter = true;
    // Index 1 picks the second slider after the caption, the y axis; dragging left of the rail
    // gives the bottom of the volume box.
    const PaintCall* sy = sliderAfter(panel->findPrefix(" xyz  : ")->text, 1);
    ASSERT_TRUE(sy);
    dragSlider(*sy, -20);
    const ImageStorage& image = *v().imageSt;
    EXPECT_FLOAT_EQ(v().markers[0].y, image.volumeCenter[1] - image.volumeSize[1] / 2);
    EXPECT_FLOAT_EQ(v().center[1], v().markers[0].y) << "the synced centre follows";
    EXPECT_FLOAT_EQ(image.cursorWorld[1], v().markers[0].y) << "the volume cursor follows";
}

TEST_F(ViewColumn, ZoomButtonResetsAndItsSliderIsLogarithmic)
{
    v().zoom = 2.5f;
    panel->pass();
    ASSERT_TRUE(panel->shows("Zoom: 2.5"));
    panel->click("Zoom: 2.5");
    EXPECT_FLOAT_EQ(v().zoom, 1.0f);
    ASSERT_TRUE(panel->shows("Zoom: 1"));

    const PaintCall* slider = sliderAfter("Zoom: 1");
    ASSERT_TRUE(slider);
    // The middle of the rail is the geometric mean of the limits.
    dragSlider(*slider, slider->inner.w / 2);
    // The limits are 0.3 and 30, so the rail's middle is sqrt(0.3 * 30) = 3; the 2 % tolerance
    // covers whole-pixel offsets.
    const float mid = std::exp((std::log(0.3f) + std::log(30.0f)) / 2);
    EXPECT_NEAR(v().zoom, mid, mid * 0.02);
    // Past the right end the zoom clamps to its upper limit, 30.
    dragSlider(*slider, slider->inner.w + 30);
    EXPECT_NEAR(v().zoom, 30.0f, 1e-4);
}

TEST_F(ViewColumn, MinMeshSizeSliderStoresWholeNumbers)
{
    store().minMeshSize = 150;
    panel->pass();
    ASSERT_TRUE(panel->shows("Min Mesh Size : 150"));
    EXPECT_FALSE(sliderAfter("Min Mesh Size : 150")) << "no slider before the button is clicked";
    panel->click("Min Mesh Size : 150");
    EXPECT_TRUE(v().showMinMeshSizeSlider);
    const PaintCall* slider = sliderAfter("Min Mesh Size : 150");
    ASSERT_TRUE(slider);
    // An offset whose value has a fraction above one half: truncated, not rounded.
    const float range = 197.0f;
    int offset = 0;
    float value = 0;
    for (int d = 100; d < slider->inner.w; ++d) {
        value = 3.0f + (static_cast<float>(d) / slider->inner.w) * range;
        if (value - std::floor(value) > 0.6f) {
            offset = d;
            break;
        }
    }
    // Guards against a rail too short for the search to find any such offset.
    ASSERT_GT(offset, 0);
    dragSlider(*slider, offset);
    EXPECT_EQ(store().minMeshSize, static_cast<int>(std::floor(value))) << value;
}

TEST_F(ViewColumn, CullingListSetsTheMode)
{
    const std::vector<std::string> rows = panel->listRows(0);
    // The row index becomes cullMode: 0 both faces, 1 face, 2 back.
    EXPECT_EQ(rows, (std::vector<std::string>{"face and back", "face", "back"}));
    panel->clickListRow(1);
    EXPECT_EQ(v().cullMode, 1);
    panel->clickListRow(2);
    EXPECT_EQ(v().cullMode, 2);
}

TEST_F(ViewColumn, LeavingFullScreenRestoresTheSizeAtEntry)
{
    panel->click("Full screen");
    EXPECT_TRUE(v().fullScreen);
    // Entering full screen makes exactly one full-screen request.
    EXPECT_EQ(callLog().fullScreens, 1);
    // The reshape handler is fed the full-screen size, as the window system would report it.
    onReshape(v(), 1280, 1024);
    panel->pass();
    panel->click("Full screen");
    EXPECT_FALSE(v().fullScreen);
    // Leaving asks for the window size at entry, 1024 x 900, and moves the window to the corner.
    EXPECT_EQ(callLog().reshapes, (std::vector<std::pair<int, int>>{{1024, 900}, {1024, 900}}));
    EXPECT_EQ(callLog().positions, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(ViewColumn, MeshColourRowsOnlyWithTheOptionAndASelectionThatHasAColour)
{
    EXPECT_FALSE(panel->shows("Mesh Color"));
    // The option makes the "Mesh Color" check appear.
    optColorDebug = true;
    loadSquares({{{0, 0, 0}, 4.0f}, {{50, 0, 0}, 4.0f}});
    panel->pass();
    panel->click("Mesh Color");
    EXPECT_TRUE(v().meshColor);
    EXPECT_FALSE(panel->findPrefix("RGB: ")) << "no selection";

    // A selected mesh without "color": the block is skipped, the pass goes on.
    store().selected = 1;
    panel->pass();
    EXPECT_FALSE(panel->findPrefix("RGB: "));
    EXPECT_TRUE(panel->shows("Help (F1)"));
    // groupIndex back at 0 shows that every group the pass opened was also closed.
    EXPECT_EQ(v().ui.groupIndex, 0);

    // A three-int "color" array is added to mesh 1; the raw pointer lets the test write and read
    // the same ints the sliders change.
    store().root["meshes"][1].add("color", cArray(tInt, 3, 1, 1));
    int* rgb = store().root["meshes"][1]["color"].rCa().ptr<int>();
    rgb[0] = 10;
    rgb[1] = 20;
    rgb[2] = 30;
    panel->pass();
    const PaintCall* label = panel->find("RGB: 10,20,30");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->style, 1);
    const PaintCall* green = sliderAfter("RGB: 10,20,30", 1);
    ASSERT_TRUE(green);
    // Slider 1 is green; dragging past its end clamps to 255 and leaves red and blue as they were.
    dragSlider(*green, green->inner.w + 10);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 30);
    EXPECT_TRUE(panel->shows("RGB: 10,255,30"));
}

}  // namespace
