// Process-wide option variables, set from the command line.
#pragma once

#include <string>

class CmdParams;

extern std::string optInput;
extern std::string optOutput;
extern bool optReject;
extern bool optLog;
extern bool optProcess;
extern int optEntry;
extern int optLevel;
extern int optMinMeshSize;
extern bool optColorDebug;
extern int optBorder;

// Declares and reads the ten options in their usage-table order.
void readOptions(CmdParams& params);
