// End-to-end runs of the real program: a private Xvfb server, the program as
// a child process on it, real X input through XTest and the screen read back.
//
// The server and the program end with the test process however it ends (its
// destructors, exit() in a library, a signal): the kernel signals them when
// the thread that started them ends, so start them on the test's own thread.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "wait_until.h"

// An Xvfb server on a display number of its own, for one test; it takes
// clients once made.
class PrivateXServer {
public:
    explicit PrivateXServer(int width = 1280, int height = 1024);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }

private:
    void stop();

    pid_t pid_ = -1;
    std::string display_;
};

using Rgb = std::array<int, 3>;

// Lit mesh colours; the slice panel is grey.
inline bool coloured(const Rgb& p)
{
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi - lo > 12;
}

// The screen's pixels, rows from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const;
    // Pixels of the rect (x, y from the top) for which pred holds.
    int count(int x, int y, int w, int h, const std::function<bool(const Rgb&)>& pred) const;
    // Written as build/screenshots/<name>.png.
    void save(const std::string& name) const;
};

// A client connection to a display: finds windows, sends input, reads pixels.
class XSession {
public:
    explicit XSession(const std::string& display);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // True once a mapped top-level window of that name has the size w x h.
    bool windowShown(const char* name, int w, int h);
    // The size of that window now (none while there is no such window).
    std::optional<std::pair<int, int>> windowSize(const char* name);
    // Top-level windows created and mapped on the server since watchTopLevel,
    // and the largest width and height any of them had, taken from the
    // server's notifications, so short-lived windows count too.
    struct TopLevelActivity {
        int created = 0;
        int mapped = 0;
        int widest = 0;
        int tallest = 0;
    };
    void watchTopLevel();
    TopLevelActivity topLevelActivity();
    Screenshot grab(int w, int h);

    void moveTo(int x, int y);
    // Buttons 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    void button(int number, bool down);
    void click(int number, int x, int y);
    // keysym names as in X ("Return", "F2", "q", "Control_L").
    void key(const char* name, bool down);
    void tap(const char* name, const std::vector<const char*>& modifiers = {});
    void sync();

private:
    void* display_ = nullptr;
    TopLevelActivity activity_;
};

// The built program's path and the folder screenshots go to.
std::string volmeshPath();
