/*
 * Reads the process table from /proc and checks what a test left running. processes parses each
 * readable stat file into a ProcessEntry. childrenOf and hasChildNamed filter that list by parent.
 * leftBehind reaps this process's children until none is left, then kills, waits for and names any
 * that outlive the wait.
 */
#include "left_behind.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "wait_until.h"

std::vector<ProcessEntry> processes()
{
    std::vector<ProcessEntry> all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string base = entry.path().filename();
        // Only entries named by digits alone are processes.
        if (base.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // A process may end between the listing and the read, and its entry is then skipped.
        if (!std::getline(in, stat)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // The fields after the last ')' are the state and then the parent pid. The last ')' is
        // used so a name holding ')' cannot shift them.
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        ProcessEntry p;
        rest >> state >> p.parent;
        // base holds only digits here, checked above.
        p.pid = static_cast<pid_t>(std::stol(base));
        p.name = stat.substr(open + 1, close - open - 1);
        all.push_back(p);
    }
    return all;
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const ProcessEntry& p : processes())
        if (p.parent == parent) children.push_back(p.pid);
    return children;
}

bool hasChildNamed(pid_t parent, const std::string& name)
{
    for (const ProcessEntry& p : processes())
        if (p.parent == parent && p.name == name) return true;
    return false;
}

std::string leftBehind(double seconds)
{
    const bool allEnded = waitUntil(
        [] {
            pid_t reaped = 0;
            // WNOHANG returns 0 while children are still running, and a pid for each one reaped.
            // The loop takes every ended child at once.
            while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
            }
            // Returns true only once waitpid fails with ECHILD, meaning no child is left at all.
            return reaped < 0 && errno == ECHILD;
        },
        seconds);
    // The empty string is the result when nothing was left.
    if (allEnded) return "";
    std::string names;
    for (const ProcessEntry& p : processes()) {
        // Only direct children of this process are killed. With the subreaper set, adopted orphans
        // are among them.
        if (p.parent != ::getpid()) continue;
        names += p.name + " (" + std::to_string(p.pid) + ") ";
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
    }
    return names;
}
