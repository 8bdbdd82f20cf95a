// Progress reports of long operations: one line of text and a bar, drawn at
// once by whoever opened the box. Without an open box the calls do nothing, so
// steps and mesh tools report the same way inside and outside the viewer.
#pragma once

#include <memory>
#include <string>

#include "trace.h"

struct MessBox;
using MessDrawFn = void (*)(MessBox& box);

struct MessBox {
    int width = 0;        // window size when the box was opened
    int height = 0;
    std::string text;
    float progress = 0;   // 0 empty bar, 1 full
    MessDrawFn draw = nullptr;  // called after every change; null draws nothing
};

// The open box; empty while there is none.
inline std::unique_ptr<MessBox> messBox;

inline void MessDestroy()
{
    if (messBox) TRACE("Mess Destroy");
    messBox.reset();
}

inline void MessText(const char* text)
{
    if (!messBox) return;
    messBox->text = text ? text : "";
    if (messBox->draw) messBox->draw(*messBox);
}

inline void MessProgress(float fraction)
{
    if (!messBox) return;
    messBox->progress = fraction;
    if (messBox->draw) messBox->draw(*messBox);
}
