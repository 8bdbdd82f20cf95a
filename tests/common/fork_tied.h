// fork() for tests whose children must not outlive them.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

// fork(), with a child that gets signal when the calling thread ends
// (PR_SET_PDEATHSIG) and ends at once when that happened before it asked.
// The child starts with no signal blocked and signal at its default action.
inline pid_t forkTied(int signal)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(signal, SIG_DFL);
    if (::prctl(PR_SET_PDEATHSIG, signal) != 0 || ::getppid() != parent) ::_exit(126);
    return 0;
}
