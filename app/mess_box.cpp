/*
 * Replaces any open progress box with a new one at the window's current size, drawn by the given
 * function.
 */
#include "mess_box.h"

#include "trace.h"
#include "window_size.h"

void MessOpen(MessDrawFn draw)
{
    MessDestroy();
    auto box = std::make_unique<MessBox>();
    box->width = windowSize.w;
    box->height = windowSize.h;
    box->draw = draw;
    TRACE("Mess Init");
    messBox = std::move(box);
}
