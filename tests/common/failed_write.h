// Writes made to fail as a user meets them, each in a forked child: what a
// folder holds, a user who may not write there, a file size limit, and what
// the child printed and threw.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "captured_stream.h"

// The names in a folder, sorted; none when it does not exist.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A child that runs as root goes on as this user, with this group and these
// more groups. False when it could not.
inline bool runAs(uid_t user, gid_t group, const std::vector<gid_t>& more = {})
{
    return ::setgroups(more.size(), more.data()) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

// What lstat() tells of a path (zeros when it cannot).
inline struct stat statOf(const std::string& path)
{
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st;
}

// Root writes into any folder: a child that runs as root goes on as nobody.
// False when it could not.
inline bool runAsNobody()
{
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) return true;
    return runAs(kNobody, kNobody);
}

// Files grow to `bytes` at most: a write past that fails with "File too large"
// instead of ending the process.
inline bool limitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// What a write printed and threw.
struct WriteOutcome {
    std::string out, err, thrown;
};

// Runs write() with standard output and error captured (a thrown text is
// kept) and packs the outcome into a child's report.
inline std::string outcomeReport(const std::function<void()>& write)
{
    CapturedStream out(std::cout), err(std::cerr);
    std::string thrown;
    try {
        write();
    } catch (const char* text) {
        thrown = text;
    }
    return out.text() + '\x1f' + err.text() + '\x1f' + thrown;
}

inline WriteOutcome outcomeOf(const std::string& report)
{
    WriteOutcome o;
    const size_t a = report.find('\x1f');
    const size_t b = a == std::string::npos ? a : report.find('\x1f', a + 1);
    if (b == std::string::npos) return o;
    o.out = report.substr(0, a);
    o.err = report.substr(a + 1, b - a - 1);
    o.thrown = report.substr(b + 1);
    return o;
}
