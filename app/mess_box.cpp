#include "mess_box.h"

#include "trace.h"
#include "window_size.h"

std::unique_ptr<MessBox> messBox;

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

void MessDestroy()
{
    if (messBox) TRACE("Mess Destroy");
    messBox.reset();
}

void MessText(const char* text)
{
    if (!messBox) return;
    messBox->text = text ? text : "";
    if (messBox->draw) messBox->draw(*messBox);
}

void MessProgress(float fraction)
{
    if (!messBox) return;
    messBox->progress = fraction;
    if (messBox->draw) messBox->draw(*messBox);
}
