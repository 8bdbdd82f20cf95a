// Where the robustness run's input goes. Its random clicks and drags go to
// the controls of the program's panel and dialog, found by running their
// passes on a copy of the program's state; its aims click a few targets in
// every place the run can leave them: in the window and in full screen,
// with the panel's rows folded or unfolded.
#pragma once

#include <string>
#include <vector>

#include "panel_mirror.h"
#include "random_input.h"

// The window in full screen: the private X server's screen.
constexpr int kFullW = 1280;
constexpr int kFullH = 1024;

struct RobustArea {
    InputArea input;
    // The "Window" button showing the window slider's minimum, in the window
    // and in full screen: what the "slider" aim leaves on the screen.
    std::vector<WidgetImage> windowAtMinimum;
};

// The area of the program run with "-v 1 -c 1" on volumeDir (two series) in
// runDir. Its aims, each beginning with "Cancel" of a dialog left open:
// - "dialog": "File", "Open Dicom Dir", "..", "OK" (a read of the tree above);
// - "menu": "Make Mesh", then "Lung" or "Bones" (a march);
// - "slider": the window slider at its minimum, whether its row was folded
//   or not;
// - "series": the series buttons, from the lowest place they can have to the
//   highest (a read of the other series).
RobustArea robustArea(const std::string& volumeDir, const std::string& runDir);
