// makeMesh: the march within budget, framing the view, the sphere-view and
// no-volume branches, and the progress box around it all.
#include <GL/freeglut.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "mesh_budget.h"
#include "meshfiles_fixtures.h"
#include "mess_box.h"
#include "viewer_commands.h"
#include "viewer_fixture.h"

namespace {

// A volume of extent (300, 250, 400) mm holding a block above the level.
TestSeries blockSeries()
{
    // The expected extents 300, 250 and 400 mm are (count - 1) times the spacing: 6 x 50, 5 x 50
    // and 4 x 100, with the 50 mm pixel from rfov 350 over 7 columns.
    TestSeries s;
    s.width = 7;
    s.height = 6;
    s.slices = 5;
    s.rfov = 350;  // 50 mm pixels
    s.thick = 100;
    s.position[0] = -100;
    s.position[1] = 40;
    s.position[2] = 0;
    // Columns 2 to 4, rows 2 to 3 and slices 1 to 3 hold 500 and the rest -1000, so the block
    // touches no face of the volume.
    s.value = [](int x, int y, int z) { return x > 1 && x < 5 && y > 1 && y < 4 && z > 0 && z < 4 ? 500 : -1000; };
    return s;
}

class MakeMesh : public ViewerTest {};

TEST_F(MakeMesh, WithTheSphereViewOffFitsTheZoomToTheVolumeAndCentresOnIt)
{
    loadVolume(blockSeries());
    ImageStorage& image = *v().imageSt;
    v().center[0] = v().center[1] = v().center[2] = 0;
    v().markers[0] = {};
    CapturedStream out(std::cout);
    // No texture is loaded, unlike the next test, so makeMesh marches the whole stack and frames
    // the view on the volume.
    makeMesh(v());
    EXPECT_FLOAT_EQ(image.volumeSize[0], 300);
    EXPECT_FLOAT_EQ(image.volumeSize[1], 250);
    EXPECT_FLOAT_EQ(image.volumeSize[2], 400);
    EXPECT_FLOAT_EQ(v().zoom, 1.25f);
    EXPECT_EQ(image.halfRange, 5);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v().center[i], image.volumeCenter[i]);
    EXPECT_FLOAT_EQ(v().markers[0].x, image.volumeCenter[0]);
    EXPECT_FLOAT_EQ(image.cursorWorld[2], image.volumeCenter[2]);
    ASSERT_TRUE(store().root.exists("meshes"));
    EXPECT_GE(store().root["meshes"].rNsa().size(), 1);
    EXPECT_FALSE(messBox);
    // The wait cursor covers the march and is put back after it, followed by a single redraw.
    EXPECT_EQ(callLog().cursors, std::vector<int>({GLUT_CURSOR_WAIT, GLUT_CURSOR_INHERIT}));
    EXPECT_EQ(callLog().redisplays, 1);
    const std::string text = out.text();
    // fmax is the largest extent, max(300, 250, 400) = 400, printed right-aligned in 15 columns.
    EXPECT_NE(text.find("            400 fmax\n"), std::string::npos);
    EXPECT_NE(text.find(" meshSt->root.calcStoreSize()\n"), std::string::npos);
    EXPECT_LT(text.find("Mess Init"), text.find("Mess Destroy"));
    // No ReduceFactor trace means the first march already fitted the budget.
    EXPECT_EQ(text.find("ReduceFactor"), std::string::npos);
}

TEST_F(MakeMesh, WithTheSphereViewOnMarchesTheSlabAndKeepsTheView)
{
    loadVolume(blockSeries());
    ImageStorage& image = *v().imageSt;
    image.loadTexture();
    ASSERT_TRUE(image.isTextureValid());
    image.slabSlices = 1;
    v().zoom = 2;
    v().center[0] = 7;
    v().markers[0] = {7, 8, 9};
    CapturedStream out(std::cout);
    makeMesh(v());
    // Here the slab sets halfRange: a slab of 1 gives 1 and, further down, a slab of 7 gives 3.
    EXPECT_EQ(image.halfRange, 1);
    EXPECT_FLOAT_EQ(v().zoom, 2);
    EXPECT_FLOAT_EQ(v().center[0], 7);
    EXPECT_FLOAT_EQ(v().markers[0].y, 8);
    // Without the fmax trace the framing step did not run, which is why zoom, centre and marker
    // keep the values set above.
    EXPECT_EQ(out.text().find("fmax"), std::string::npos);

    image.slabSlices = 7;
    makeMesh(v());
    EXPECT_EQ(image.halfRange, 3);
}

// A rod along the slices: fewer slices give a shorter, smaller surface.
TestSeries rodSeries()
{
    TestSeries s;
    s.width = 10;
    s.height = 10;
    s.slices = 24;
    s.rfov = 10;
    // Columns and rows 3 to 6 and slices 1 to 22 hold the rod; a larger reduction marches fewer
    // slices and yields a smaller stored size.
    s.value = [](int x, int y, int z) { return x > 2 && x < 7 && y > 2 && y < 7 && z > 0 && z < 23 ? 500 : -1000; };
    return s;
}

// The box's texts in order, each once while it stays.
std::vector<std::string> boxTexts;
// Given to the message box; a text is stored only when it differs from the last one, so repeated
// draws of one text count once.
void recordText(MessBox& box)
{
    if (boxTexts.empty() || boxTexts.back() != box.text) boxTexts.push_back(box.text);
}

struct BudgetCase {
    const char* name;
    int sizeAt;           // the budget is the stored size at this reduction ...
    int below;            // ... less this many bytes
    std::vector<int> factors;  // reductions marched, in order
};

TEST_F(MakeMesh, TheBudgetLoopMarchesAgainWithTheReductionEstimatedFromTheSize)
{
    loadVolume(rodSeries());
    ImageStorage& image = *v().imageSt;
    // Level 0 lies between the -1000 background and the 500 rod, and a halfRange of the full slice
    // count marches every slice.
    image.level = 0;
    image.halfRange = image.sliceCount();
    std::vector<int64_t> sizes(9);
    for (int f = 1; f <= 8; ++f) {
        CapturedStream out(std::cout);
        image.marchMesh(f);
        sizes[size_t(f)] = static_cast<int64_t>(image.Result.calcStoreSize());
    }
    // About 1 / reduction: 13920, 6840, 4536, 3384, 2808, 2232, 2232, 1656.
    ASSERT_GT(sizes[1], sizes[2]);

    const BudgetCase cases[] = {
        {"exactly the budget is accepted", 1, 0, {1}},
        {"one byte over: half the slices", 1, 1, {1, 2}},
        {"size x 1 / budget + 1 = 3", 2, 1, {1, 3}},
        // Reductions 6 and 7 give the same rod: the march at 7 is still too big
        // and its own size asks for 8.
        {"a second march still too big", 7, 1, {1, 7, 8}},
    };
    // With the listed sizes, case three has budget 6840 - 1 = 6839 and 13920 x 1 / 6839 truncates
    // to 2, plus 1 gives 3; case four has budget 2232 - 1 = 2231, 13920 / 2231 gives 6 + 1 = 7,
    // the march at 7 stores 2232, and 2232 x 7 / 2231 gives 7 + 1 = 8, whose 1656 fits.
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t budget = sizes[size_t(c.sizeAt)] - c.below;
        boxTexts.clear();
        MessOpen(recordText);
        CapturedStream out(std::cout);
        const int factor = marchWithinBudget(image, budget);
        MessDestroy();

        EXPECT_EQ(factor, c.factors.back());
        // The image holds only the last march's result, so its size must equal the one measured
        // for the final reduction.
        EXPECT_EQ(static_cast<int64_t>(image.Result.calcStoreSize()), sizes[size_t(factor)]);
        std::vector<std::string> traces, expectedTraces;
        std::vector<std::string> expectedTexts{"March Mesh"};
        // Every reduction but the last was too big: each adds a size trace, a trace of the next
        // reduction, and the box going from "Mesh too big" back to "March Mesh".
        for (size_t i = 0; i + 1 < c.factors.size(); ++i) {
            std::ostringstream size, next;
            size << std::setw(15) << sizes[size_t(c.factors[i])] << " imageSt->Result.calcStoreSize()";
            next << std::setw(15) << c.factors[i + 1] << " ReduceFactor";
            expectedTraces.push_back(size.str());
            expectedTraces.push_back(next.str());
            expectedTexts.push_back("Mesh too big");
            expectedTexts.push_back("March Mesh");
        }
        std::istringstream lines(out.text());
        for (std::string line; std::getline(lines, line);)
            if (line.find("ReduceFactor") != std::string::npos || line.find("calcStoreSize") != std::string::npos)
                traces.push_back(line);
        EXPECT_EQ(traces, expectedTraces);
        EXPECT_EQ(boxTexts, expectedTexts);
    }
    EXPECT_EQ(kMeshBudget, 150000000);
}

TEST_F(MakeMesh, MakingAgainReplacesTheMeshes)
{
    loadVolume(blockSeries());
    CapturedStream out(std::cout);
    makeMesh(v());
    const int first = store().root["meshes"].rNsa().size();
    store().selected = 0;
    makeMesh(v());
    // Making again replaces the meshes instead of adding to them, and it clears the selection to
    // -1.
    EXPECT_EQ(store().root["meshes"].rNsa().size(), first);
    EXPECT_EQ(store().selected, -1);
}

TEST_F(MakeMesh, WithoutAVolumePreparesTheStoreAndWidensTheZoomLimits)
{
    // A box of (2, 8, 8) around (1, 2, 3).
    store().root = meshTree({meshRecord({0, -2, -1, 2, 6, -1, 2, 6, 7, 0, -2, 7}, {0, 1, 2, 0, 2, 3})});
    // The four corners span x 0 to 2, y -2 to 6 and z -1 to 7, so the centre is (1, 2, 3).
    makeMesh(v());
    // The fitted zoom of 62.5 exceeds the usual maximum of 30, so maxZoom rises to match it while
    // minZoom stays 0.3.
    EXPECT_FLOAT_EQ(v().zoom, 62.5f);
    EXPECT_FLOAT_EQ(v().maxZoom, 62.5f);
    EXPECT_FLOAT_EQ(v().minZoom, 0.3f);
    EXPECT_FLOAT_EQ(v().center[0], 1);
    EXPECT_FLOAT_EQ(v().center[1], 2);
    EXPECT_FLOAT_EQ(v().center[2], 3);
    EXPECT_FALSE(messBox);
}

TEST_F(MakeMesh, AFittedZoomBelowTheLimitWidensTheMinimum)
{
    store().root = meshTree({meshRecord({0, 0, 0, 5000, 0, 0, 0, 10, 0}, {0, 1, 2})});
    makeMesh(v());
    // A mesh 5000 mm wide fits at 0.1, below the usual 0.3, so the minimum drops to 0.1 and the
    // maximum stays 30.
    EXPECT_FLOAT_EQ(v().zoom, 0.1f);
    EXPECT_FLOAT_EQ(v().minZoom, 0.1f);
    EXPECT_FLOAT_EQ(v().maxZoom, 30.0f);
}

TEST_F(MakeMesh, AFailureClosesTheBoxSoTheRoutingRecovers)
{
    store().root = meshTree({meshRecord({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})});
    store().root["meshes"][0].remove("vert");  // preparation throws "[vert] not found"
    CapturedStream err(std::cerr);
    // Enter makes the mesh through the event routing, so the throw from preparation reaches the
    // routing's report on standard error.
    key(13);  // Enter
    EXPECT_NE(err.text().find("[vert] not found"), std::string::npos);
    // After the failure the box is gone and the cursor is back to inherit; 'm' then toggling the
    // markers shows that events are served again.
    EXPECT_FALSE(messBox);
    ASSERT_FALSE(callLog().cursors.empty());
    EXPECT_EQ(callLog().cursors.back(), GLUT_CURSOR_INHERIT);
    key('m');
    EXPECT_TRUE(v().showMarkers);
}

}  // namespace
