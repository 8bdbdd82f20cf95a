#include "temporary_name.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kSlots = 16;  // names held at once; a name past them is not removed on a signal

// A slot goes free -> filling -> ready -> free; a handler marks a ready one
// removing while it unlinks the name, and nothing else touches it then.
enum SlotState : int { kFree, kFilling, kReady, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    pid_t owner = 0;  // a forked child leaves its parent's files alone
    char path[PATH_MAX];
};

Slot slots[kSlots];

std::mutex handlersMutex;  // guards what follows
int held = 0;
struct sigaction earlier[kSignalCount];
bool installed[kSignalCount];

int signalIndex(int signal)
{
    int i = 0;
    while (i + 1 < kSignalCount && kSignals[i] != signal) ++i;
    return i;
}

bool ignored(const struct sigaction& action) { return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN; }

// Async-signal-safe.
void removeHeld()
{
    const pid_t self = ::getpid();
    for (Slot& slot : slots) {
        int ready = kReady;
        if (!slot.state.compare_exchange_strong(ready, kRemoving)) continue;
        if (slot.owner == self) ::unlink(slot.path);
        slot.state.store(kReady);
    }
}

void onSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    removeHeld();
    const struct sigaction& before = earlier[signalIndex(signal)];
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL) {
        before.sa_handler(signal);
    } else {
        // Blocked in here: it ends the process once this handler returns.
        struct sigaction plain{};
        plain.sa_handler = SIG_DFL;
        ::sigaction(signal, &plain, nullptr);
        ::raise(signal);
    }
    errno = savedErrno;
}

void installHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        installed[i] = false;
        if (::sigaction(kSignals[i], nullptr, &earlier[i]) != 0 || ignored(earlier[i])) continue;
        struct sigaction ours{};
        ours.sa_sigaction = onSignal;
        ours.sa_flags = SA_SIGINFO | (earlier[i].sa_flags & SA_RESTART);
        ours.sa_mask = earlier[i].sa_mask;
        for (const int s : kSignals) sigaddset(&ours.sa_mask, s);
        installed[i] = ::sigaction(kSignals[i], &ours, nullptr) == 0;
    }
}

void restoreHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (!installed[i]) continue;
        installed[i] = false;
        // A handler set after ours stays.
        struct sigaction now{};
        if (::sigaction(kSignals[i], nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onSignal)
            ::sigaction(kSignals[i], &earlier[i], nullptr);
    }
}

int claim(const std::string& path)
{
    if (path.size() >= PATH_MAX) return -1;
    for (int k = 0; k < kSlots; ++k) {
        int free = kFree;
        if (!slots[k].state.compare_exchange_strong(free, kFilling)) continue;
        {
            const std::lock_guard<std::mutex> lock(handlersMutex);
            if (held++ == 0) installHandlers();
        }
        std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
        slots[k].owner = ::getpid();
        slots[k].state.store(kReady);
        return k;
    }
    return -1;
}

void letGo(int k)
{
    // A handler on another thread unlinks the name in a moment.
    int ready = kReady;
    while (!slots[k].state.compare_exchange_weak(ready, kFree)) ready = kReady;
    const std::lock_guard<std::mutex> lock(handlersMutex);
    if (--held == 0) restoreHandlers();
}

}  // namespace

int TemporaryName::create(const std::string& path, int flags, mode_t mode)
{
    sigset_t signals, before;
    sigemptyset(&signals);
    for (const int s : kSignals) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    const int error = errno;
    if (fd >= 0) {
        const int slot = claim(path);  // before the earlier one goes: the handlers stay
        release();
        path_ = path;
        slot_ = slot;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void TemporaryName::remove()
{
    if (!path_.empty()) ::unlink(path_.c_str());
    release();
}

void TemporaryName::release()
{
    if (slot_ >= 0) letGo(slot_);
    slot_ = -1;
    path_.clear();
}
