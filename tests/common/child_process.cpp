#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fork_tied.h"

namespace {

std::string readFile(const std::string& path, size_t from = 0)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& workDir,
                           const std::vector<std::string>& extraEnv)
{
    outPath_ = workDir + "/child_stdout.txt";
    errPath_ = workDir + "/child_stderr.txt";
    pid_ = forkTied(SIGKILL);
    if (pid_ == 0) {
        if (::chdir(workDir.c_str()) != 0) ::_exit(126);
        const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const std::string& e : extraEnv) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        ::kill(pid_, SIGKILL);
        waitExit(10);
    }
}

bool ChildProcess::running()
{
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    rusage usage{};
    const pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
    if (r == 0) return true;
    // Reaped elsewhere (or no such child): no status to tell.
    if (r != pid_) {
        status_ = -1;
        return false;
    }
    peakKb_ = usage.ru_maxrss;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

std::optional<int> ChildProcess::waitExit(double seconds)
{
    waitUntil([this] { return !running(); }, seconds);
    return status_;
}

long ChildProcess::peakKb() const
{
    if (peakKb_ <= 0) throw std::logic_error("no peak memory of the child: it has not ended, or was reaped elsewhere");
    return peakKb_;
}

std::string ChildProcess::out() const { return readFile(outPath_); }
std::string ChildProcess::out(size_t from) const { return readFile(outPath_, from); }
std::string ChildProcess::err() const { return readFile(errPath_); }
