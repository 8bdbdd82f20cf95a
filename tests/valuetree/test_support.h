// Small helpers shared by the value-tree tests.
#pragma once

#include "value_tree.h"

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

// The text that f throws, or "<nothing thrown>".
inline std::string thrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "<nothing thrown>";
}

// Collects what is written to std::cout while it lives (one thread only).
class CaptureCout {
public:
    CaptureCout() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CaptureCout() { std::cout.rdbuf(saved_); }
    CaptureCout(const CaptureCout&) = delete;
    CaptureCout& operator=(const CaptureCout&) = delete;
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* saved_;
};

inline varRef newNs()
{
    varRef r;
    r.create(tNameSpace);
    return r;
}
