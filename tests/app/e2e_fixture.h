// End-to-end fixture: a private X server, a scratch working directory and
// build/volmesh started as a child process on it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "dicom_fixtures.h"
#include "x_program.h"

constexpr int kWindowW = 1024;
constexpr int kWindowH = 900;
// Generous limits for a shared, busy machine; the waits poll and end early.
constexpr double kStartSeconds = 60;
constexpr double kActionSeconds = 60;
// The program's peak resident memory on a DICOM input that must stay bounded.
constexpr long kPeakKb = 600L * 1024;

// A table row's name as a test name: what is not a letter or a digit becomes '_'.
inline std::string testNameOf(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

inline bool nonBlack(const Rgb& p) { return p[0] + p[1] + p[2] > 30; }
// The selection colour (200, 16, 90) under the light: red first, blue second,
// little green.
inline bool selectionColoured(const Rgb& p) { return p[0] > p[1] + 40 && p[2] > p[1] + 15 && p[0] > p[2]; }

// A small head phantom (128 x 128 x 64) for the end-to-end runs.
inline dicomfx::Phantom e2eHead()
{
    dicomfx::Phantom p;
    p.shape = dicomfx::Shape::Head;
    p.rows = p.cols = 128;
    p.slices = 64;
    p.spacing = 1.8;
    p.origin[0] = p.origin[1] = -115.2;
    p.origin[2] = 100;
    p.step[2] = -3.125;
    p.shuffledNames = false;
    return p;
}

// The same head at half the resolution: 64 x 64 x 32.
inline dicomfx::Phantom e2eSmallHead()
{
    dicomfx::Phantom p = e2eHead();
    p.rows = p.cols = 64;
    p.slices = 32;
    p.spacing = 3.6;
    p.step[2] = -6.25;
    return p;
}

class ProgramRun : public ::testing::Test {
protected:
    ProgramRun() : session(server.display()) {}

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{volmeshPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(argv, work.path(), std::vector<std::string>{"DISPLAY=" + server.display()});
    }
    bool windowUp()
    {
        return waitUntil([this] { return session.windowShown("glutFrame", kWindowW, kWindowH); }, kStartSeconds);
    }
    Screenshot grab() { return session.grab(kWindowW, kWindowH); }
    // Grabs until pred holds for a screenshot; returns the last one taken.
    Screenshot grabUntil(const std::function<bool(const Screenshot&)>& pred, bool* ok, double seconds = kActionSeconds)
    {
        Screenshot shot;
        *ok = waitUntil(
            [&] {
                shot = grab();
                return pred(shot);
            },
            seconds);
        return shot;
    }
    // Keys go to the window under the pointer (no window manager).
    void tap(const char* key, const std::vector<const char*>& modifiers = {})
    {
        session.moveTo(kWindowW - 5, kWindowH - 5);
        session.tap(key, modifiers);
    }
    // Ends the program with Q and expects status 0.
    void quit(ChildProcess& app)
    {
        tap("q");
        const std::optional<int> status = app.waitExit(kActionSeconds);
        ASSERT_TRUE(status.has_value()) << "still running after Q";
        EXPECT_EQ(*status, 0);
    }

    PrivateXServer server;
    XSession session;
    dicomfx::TempDir work;
};
