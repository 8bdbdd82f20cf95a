// Moving meshes between the normal and the junk set: off screen, outside the
// selected mesh's box, and the selection edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh_pick.h"
#include "pick_fixtures.h"

namespace {

class JunkRules : public TopViewStore {
protected:
    void add(float x, float y, float z, float sx, float sy, float sz, int paint = 0)
    {
        const float centre[3] = {x, y, z}, size[3] = {sx, sy, sz};
        meshes().push_back(boxRecord(centre, size, paint));
    }
    std::vector<int> paints()
    {
        std::vector<int> p;
        for (int i = 0; i < meshes().size(); ++i) p.push_back(meshes()[i]["disablePaint"].rInt());
        return p;
    }
};

TEST_F(JunkRules, OffScreenMovesOnlyTheShownSet)
{
    add(50, 50, -10, 1, 1, 1);      // on screen
    add(150, 50, -10, 1, 1, 1);     // right of the window
    add(50, -5, -10, 1, 1, 1);      // below it
    add(100, 100, -10, 1, 1, 1);    // on the far corner: still inside
    add(-20, 50, -10, 1, 1, 1, 1);  // hidden junk off screen
    add(50, 50, -10, 1, 1, 1, 1);   // hidden junk on screen
    junkOutOfScreen(*store);
    EXPECT_EQ(paints(), (std::vector<int>{0, 1, 1, 0, 1, 1}));

    // With the junk set on view, off-screen junk comes back.
    store->junkView = true;
    junkOutOfScreen(*store);
    EXPECT_EQ(paints(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
}

TEST_F(JunkRules, OffScreenStopsAtABrokenRecordKeepingEarlierFlips)
{
    add(150, 50, -10, 1, 1, 1);
    add(150, 50, -10, 1, 1, 1);
    meshes()[1].remove("centerY");
    add(150, 50, -10, 1, 1, 1);
    junkOutOfScreen(*store);
    EXPECT_EQ(paints(), (std::vector<int>{1, 0, 0}));
    store->root.rNs().clear();
    junkOutOfScreen(*store);  // no "meshes": nothing
}

TEST_F(JunkRules, OutsideTheSelectedBoxLeavesTheShownSet)
{
    add(0, 0, 0, 10, 20, 30);      // the selection
    add(1, 2, 3, 10, 20, 30);      // same size, centre inside: 0.49 s < 0.5 s
    add(1, 2, 3, 10.3f, 20, 30);   // 3 % wider
    add(4.9f, 0, 0, 1, 1, 1);      // centre inside, near the side
    add(5, 0, 0, 1, 1, 1);         // centre on the side: outside
    add(0, -14, 0, 1, 1, 1);       // outside in y
    add(0, 0, 20, 1, 1, 1, 1);     // outside, but hidden
    store->selected = 0;
    junkOutOfSelected(*store);
    EXPECT_EQ(paints(), (std::vector<int>{0, 0, 1, 0, 1, 1, 1}));

    // The selected record never moves, also when it is outside the shown set.
    store->junkView = true;
    meshes()[0]["disablePaint"].rInt() = 0;
    junkOutOfSelected(*store);
    EXPECT_EQ(paints(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(JunkRules, OutsideTheSelectedNeedsASelection)
{
    add(0, 0, 0, 1, 1, 1);
    add(50, 0, 0, 1, 1, 1);
    for (int selection : {-1, 2}) {
        store->selected = selection;
        junkOutOfSelected(*store);
        EXPECT_EQ(paints(), (std::vector<int>{0, 0})) << selection;
    }
}

TEST_F(JunkRules, ToggleAndColourActOnTheSelectedRecord)
{
    add(0, 0, 0, 1, 1, 1);
    add(0, 0, 0, 1, 1, 1);
    meshes()[1].add("color", cArray(tInt, 3, 1, 1));
    store->toggleSelectedMeshPaint();
    store->setSelectedMeshColor(1, 2, 3);
    EXPECT_EQ(paints(), (std::vector<int>{0, 0}));

    store->selected = 1;
    store->toggleSelectedMeshPaint();
    EXPECT_EQ(paints(), (std::vector<int>{0, 1}));
    store->toggleSelectedMeshPaint();
    EXPECT_EQ(paints(), (std::vector<int>{0, 0}));
    store->setSelectedMeshColor(300, 2, -3);
    const int* c = meshes()[1]["color"].rCa().ptr<int>();
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{300, 2, -3}));

    // A record that was never drawn has no colour to change.
    store->selected = 0;
    try {
        store->setSelectedMeshColor(1, 2, 3);
        ADD_FAILURE() << "no error";
    } catch (const char* text) {
        EXPECT_EQ(std::string(text), "[color] not found");
    }
    // A selection beyond the list changes nothing.
    store->selected = 5;
    store->toggleSelectedMeshPaint();
    store->setSelectedMeshColor(1, 2, 3);
    EXPECT_EQ(paints(), (std::vector<int>{0, 0}));
}

}  // namespace
