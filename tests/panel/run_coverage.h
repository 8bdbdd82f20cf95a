// What a run of the program reached, read from its standard output with
// "-v 1": the event dumps and the trace lines of its steps.
#pragma once

#include <ostream>
#include <string>

struct RunCoverage {
    int marches = 0;            // marching-cubes runs (" fThesh")
    int menuMarches = 0;        // of them, started in a panel pass, not by Enter: a "Make Mesh" entry
    int mostMeshes = 0;         // the most meshes a march's split made
    int dialogs = 0;            // open-directory dialogs opened ("Current="), only reached from "File"
    int dialogLoads = 0;        // series read whole by a dialog's "OK": a fresh scan started from a message box
    int seriesReads = 0;        // series read whole (" images OK")
    int rereads = 0;            // reads from the cached scan ("rInit::", a series button) read whole
};

RunCoverage runCoverage(const std::string& out);

// How often `what` comes in text.
int occurrences(const std::string& text, const std::string& what);

std::ostream& operator<<(std::ostream& os, const RunCoverage& c);
