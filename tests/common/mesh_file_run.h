// The real program started on a mesh file, left until a frame shows its
// meshes (every mesh then has its buffers), and ended with Q.
#pragma once

#include <optional>
#include <string>

#include "x_program.h"

struct MeshFileRun {
    bool drawn = false;         // a frame showed coloured meshes
    std::optional<int> status;  // the exit status after Q
    long peakKb = 0;            // the program's peak resident memory
    std::string out;            // its standard output
};

inline MeshFileRun runOnMeshFile(const std::string& display, XSession& session, const std::string& file,
                                 const std::string& workDir, double seconds)
{
    constexpr int kW = 1024, kH = 900;
    ChildProcess app({volmeshPath(), "-in", file}, workDir, {"DISPLAY=" + display});
    MeshFileRun run;
    run.drawn = waitUntil([&] { return session.windowShown("glutFrame", kW, kH); }, seconds) &&
                waitUntil([&] { return session.grab(kW, kH).count(0, 0, kW, kH, coloured) > 5000; }, seconds);
    session.moveTo(kW - 5, kH - 5);  // keys go to the window under the pointer
    session.tap("q");
    run.status = app.waitExit(seconds);
    if (run.status) run.peakKb = app.peakKb();
    run.out = app.out();
    return run;
}
