/*
 * PrivateXServer starts Xvfb in a child tied to the test, learns the display number the server
 * picks through a pipe, and waits until that display takes clients; stop kills and reaps it.
 * XSession holds one Xlib connection for finding named windows, collecting top-level create,
 * configure and map notifications, and grabbing root-window pixels into a Screenshot. It also
 * injects pointer and key events through XTest, following each with XSync so the server has
 * handled it before the call returns. Screenshot keeps RGB rows from the top and flips them when
 * saving a PNG.
 */
#include "x_program.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "fork_tied.h"
#include "png_write.h"
#include "x_display_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

// The header keeps the connection as void*, so it needs no Xlib; this casts it back.
Display* asDisplay(void* d) { return static_cast<Display*>(d); }

// Depth-first search below w for a viewable window named name.
Window findNamed(Display* d, Window w, const char* name)
{
    char* windowName = nullptr;
    // Names are compared only when XFetchName succeeds, and the returned string is freed right
    // after the comparison.
    if (XFetchName(d, w, &windowName) && windowName) {
        const bool match = std::strcmp(windowName, name) == 0;
        XFree(windowName);
        XWindowAttributes a;
        // A name match counts only while viewable, so an unmapped window of the same name is
        // passed over.
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        // Pre-order: w itself is checked before its children, and the loop stops at the first hit.
        for (unsigned i = 0; i < n && !found; ++i) found = findNamed(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// The line the server writes to fd once it takes clients (-displayfd);
// empty when it ends or stays silent for the time.
std::string readDisplayNumber(int fd, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::string number;
    for (;;) {
        // The time left is recomputed before every wait, so the deadline covers the whole line and
        // not each byte.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return "";
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // A poll interrupted by a signal is retried with the remaining time.
        if (ready < 0 && errno == EINTR) continue;
        char c = 0;
        // A timeout, a poll error or end of file (the server exiting) all give an empty result.
        if (ready <= 0 || ::read(fd, &c, 1) != 1) return "";
        // The text before the newline is the number: "5\n" gives "5".
        if (c == '\n') return number;
        number += c;
    }
}

}  // namespace

PrivateXServer::PrivateXServer(int width, int height)
{
    int fds[2];
    // Close-on-exec, so that no other child holds the pipe open.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // WIDTHxHEIGHTx24: the default gives "1280x1024x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = forkTied(SIGTERM);
    // Child: the write end has close-on-exec cleared so Xvfb inherits it as the -displayfd
    // descriptor, and its output goes to /dev/null.
    if (pid_ == 0) {
        ::fcntl(fds[1], F_SETFD, 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // A failed fork (pid_ below 1) skips the read and leads to the throw.
    const std::string number = pid_ > 0 ? readDisplayNumber(fds[0], kDisplaySeconds) : "";
    ::close(fds[0]);
    display_ = ":" + number;
    if (number.empty() || !displayOpens(display_)) {
        // The child is stopped before throwing, so a failed start leaves no server running.
        stop();
        throw std::runtime_error("Xvfb did not start");
    }
}

PrivateXServer::~PrivateXServer() { stop(); }

void PrivateXServer::stop()
{
    // pid_ is -1 after the first call, so calling stop again from the destructor does nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

Rgb Screenshot::at(int x, int y) const
{
    // Three bytes per pixel: (1, 2) on a width of 4 is at (2 · 4 + 1) · 3 = 27.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

int Screenshot::count(int x, int y, int w, int h, const std::function<bool(const Rgb&)>& pred) const
{
    int n = 0;
    // The rect is clipped at the right and bottom edges of the shot.
    for (int j = y; j < y + h && j < height; ++j)
        for (int i = x; i < x + w && i < width; ++i)
            if (pred(at(i, j))) ++n;
    return n;
}

void Screenshot::save(const std::string& name) const
{
    std::vector<unsigned char> bottomUp(rgb.size());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgb[static_cast<size_t>(y) * row], row, &bottomUp[static_cast<size_t>(height - 1 - y) * row]);
    writePng(std::string(VOLMESH_SCREENSHOT_DIR) + "/" + name + ".png", width, height, bottomUp);
}

XSession::XSession(const std::string& display)
{
    display_ = XOpenDisplay(display.c_str());
    if (!display_) throw std::runtime_error("cannot open display " + display);
}

XSession::~XSession()
{
    if (display_) XCloseDisplay(asDisplay(display_));
}

bool XSession::windowShown(const char* name, int w, int h)
{
    // An empty optional compares unequal to any pair, so there is no match while the window is
    // missing.
    return windowSize(name) == std::pair{w, h};
}

std::optional<std::pair<int, int>> XSession::windowSize(const char* name)
{
    Display* d = asDisplay(display_);
    const Window window = findNamed(d, DefaultRootWindow(d), name);
    XWindowAttributes a;
    if (!window || !XGetWindowAttributes(d, window, &a)) return std::nullopt;
    return std::pair{a.width, a.height};
}

void XSession::watchTopLevel()
{
    Display* d = asDisplay(display_);
    // SubstructureNotifyMask on the root reports the creation, configuration and mapping of its
    // children, the top-level windows.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    sync();
    // The counts are reset after the sync, so they cover only what happens after selection.
    activity_ = {};
}

XSession::TopLevelActivity XSession::topLevelActivity()
{
    Display* d = asDisplay(display_);
    // The sync makes notifications for earlier requests arrive; XPending then drains the queue
    // without blocking. Totals add up across calls since watchTopLevel.
    sync();
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == CreateNotify) {
            ++activity_.created;
            activity_.widest = std::max(activity_.widest, e.xcreatewindow.width);
            activity_.tallest = std::max(activity_.tallest, e.xcreatewindow.height);
        }
        if (e.type == ConfigureNotify) {
            activity_.widest = std::max(activity_.widest, e.xconfigure.width);
            activity_.tallest = std::max(activity_.tallest, e.xconfigure.height);
        }
        if (e.type == MapNotify) ++activity_.mapped;
    }
    return activity_;
}

Screenshot XSession::grab(int w, int h)
{
    Display* d = asDisplay(display_);
    Screenshot shot;
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    // If the grab fails, the shot is returned empty with width and height 0.
    if (!image) return shot;
    shot.width = w;
    shot.height = h;
    shot.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            unsigned char* out = &shot.rgb[(static_cast<size_t>(y) * w + x) * 3];
            // The shifts treat red, green and blue as the top, middle and low bytes of the pixel,
            // as on the 24-bit screen PrivateXServer asks for.
            out[0] = static_cast<unsigned char>((p & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char>((p & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char>(p & image->blue_mask);
        }
    XDestroyImage(image);
    return shot;
}

void XSession::moveTo(int x, int y)
{
    // Absolute root coordinates on screen 0.
    XTestFakeMotionEvent(asDisplay(display_), 0, x, y, CurrentTime);
    sync();
}

void XSession::button(int number, bool down)
{
    XTestFakeButtonEvent(asDisplay(display_), static_cast<unsigned>(number), down, CurrentTime);
    sync();
}

void XSession::click(int number, int x, int y)
{
    moveTo(x, y);
    button(number, true);
    button(number, false);
}

void XSession::key(const char* name, bool down)
{
    Display* d = asDisplay(display_);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
    // XKeysymToKeycode gives 0 for a name with no key on the server, so that case throws instead
    // of sending nothing.
    if (code == 0) throw std::runtime_error(std::string("no key for ") + name);
    XTestFakeKeyEvent(d, code, down, CurrentTime);
    sync();
}

void XSession::tap(const char* name, const std::vector<const char*>& modifiers)
{
    // Modifiers are pressed in the given order and released in reverse after the key.
    for (const char* m : modifiers) key(m, true);
    key(name, true);
    key(name, false);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key(*m, false);
}

void XSession::sync() { XSync(asDisplay(display_), False); }

// VOLMESH_EXE, like VOLMESH_SCREENSHOT_DIR in save, comes from the build definitions.
std::string volmeshPath() { return VOLMESH_EXE; }
