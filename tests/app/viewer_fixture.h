// A Viewer in the test's GL window, driven by event records without the main
// loop; the window-toolkit calls of the handlers are recorded, not made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui_event.h"
#include "viewer.h"
#include "volume_test_series.h"

struct WindowCallLog {
    int redisplays = 0;
    int fullScreens = 0;
    std::vector<std::pair<int, int>> reshapes;
    std::vector<std::pair<int, int>> positions;
    std::vector<int> cursors;
    std::vector<int> exits;
    int elapsed = 1234;
};

WindowCallLog& callLog();

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Viewer& v() { return *viewer; }
    MeshStorage& store() { return *viewer->meshSt; }

    // A volume store fed with s, centred as start-up does.
    void loadVolume(const TestSeries& s);
    // Meshes given as (centre, half size) squares facing +z; prepared without splitting.
    void loadSquares(const std::vector<std::pair<nv::vec3, float>>& squares);
    // Camera without rotation, centre and marker 0 at the origin, zoom 1.
    void straightCamera();
    // One frame through the routing.
    void frame();

    void key(int k, int mod = 0, int x = 10, int y = 10);
    void special(int k, int mod = 0, int x = 10, int y = 10);
    void mouse(int button, int state, int x, int y, int mod = 0);
    void motion(int x, int y);
    void route(varRef event);

};

// Path of the working directory for a test that writes files.
class ScopedWorkDir {
public:
    explicit ScopedWorkDir(const std::string& dir);
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

private:
    std::string old_;
};
