// What a process left running when it ended: the test adopts its orphans
// (PR_SET_CHILD_SUBREAPER), so any child of the test still here after the
// process is gone is one it left.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;
};

// Every process of /proc that can still be read.
std::vector<ProcessEntry> processes();

std::vector<pid_t> childrenOf(pid_t parent);
bool hasChildNamed(pid_t parent, const std::string& name);

// Reaps this process's children until none is left or the time runs out;
// then ends what is left and names it.
std::string leftBehind(double seconds);
