/*
 * Holds the process-wide options with their defaults and registers each with the parameter reader
 * under its flag, label and default.
 */
#include "options.h"

#include "cmd_params.h"

std::string optInput;
std::string optOutput;
bool optReject = true;
bool optLog = false;
bool optProcess = false;
int optEntry = 1;
int optLevel = -450;
int optMinMeshSize = 150;
bool optColorDebug = false;
int optBorder = 25;

void readOptions(CmdParams& params)
{
    // Each default passed here equals its variable's initialiser above; a change needs both kept
    // in step.
    params.getString("-in", &optInput, " Input File         ", "");
    params.getString("-out", &optOutput, " output File name  ", "");
    params.getBool("-r", &optReject, "reject no axial", true);
    params.getBool("-v", &optLog, "Dicom log", false);
    params.getBool("-p", &optProcess, "Process on init", false);
    params.getInt("-e", &optEntry, "dicom entry", 1);
    params.getInt("-l", &optLevel, "start Level", -450);
    params.getInt("-m", &optMinMeshSize, "minMeshSize ", 150);
    params.getBool("-c", &optColorDebug, "Color Set Debug", false);
    params.getInt("-b", &optBorder, "border width pixels", 25);
}
