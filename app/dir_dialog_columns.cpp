/*
 * Lays names out as button columns in nv UI frames. open starts a frame and group for the first
 * name; add places one button per name; close ends the open frame and group. Once a group grows
 * past the height limit, add closes that column and opens the next beside it. Before each button,
 * fits checks with the painter's button size and the layout's next rectangle that it stays in the
 * area. The first miss sets full_, after which no column opens and add stops, so the calls go
 * open, add, close.
 */
#include "dir_dialog_columns.h"

#include <cstring>

#include "layout_flags.h"

namespace {

constexpr size_t kCaptionLength = 24;

// The name cut to its first 24 characters.
struct Caption {
    explicit Caption(const std::string& name)
    {
        // Longer names are cut to 24 characters and zero-terminated at n; a 30-character name
        // shows its first 24 characters.
        const size_t n = name.size() < kCaptionLength ? name.size() : kCaptionLength;
        std::memcpy(text, name.data(), n);
        text[n] = 0;
    }
    char text[kCaptionLength + 1];
};

// Room that a column's frame takes around its buttons: the frame's margin
// and that of the group inside it.
int columnPadding(nv::UIContext& ui)
{
    return 2 * ui.painter->groupMargin();
}

nv::Rect buttonSize(nv::UIContext& ui, const char* caption)
{
    nv::Rect rt;
    return ui.painter->buttonRect(nv::nullRect, caption, rt);
}

}  // namespace

ButtonColumns::ButtonColumns(nv::UIContext& ui, int heightLimit, const ColumnArea& area)
    : ui_(ui), heightLimit_(heightLimit), area_(area)
{
}

void ButtonColumns::open(const std::vector<std::string>& names)
{
    if (names.empty())
        openFor(nullptr);
    else
        openFor(Caption(names.front()).text);
}

void ButtonColumns::add(const std::vector<std::string>& names, const std::function<void(const std::string&)>& onClick)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const Caption caption(names[i]);
        // A button that would leave the area ends this listing, and full_ keeps any later open
        // from adding columns.
        if (!fits(caption.text)) {
            full_ = true;
            return;
        }
        if (ui_.button(nv::nullRect, caption.text)) onClick(std::string(names[i]));
        // The height is tested after the button is placed, so a column can pass the limit by one
        // button before it closes.
        if (ui_.groups[ui_.groupIndex].bounds.h > heightLimit_) {
            close();
            if (i + 1 < names.size())
                openFor(Caption(names[i + 1]).text);
            else
                openFor(nullptr);
        }
    }
}

void ButtonColumns::close()
{
    if (!open_) return;
    ui_.endGroup();
    ui_.endFrame();
    open_ = false;
}

bool ButtonColumns::fits(const char* caption) const
{
    if (!open_) return false;
    const nv::Rect at = ui_.nextRect(buttonSize(ui_, caption));
    // Both frame and group padding are subtracted from the right edge, so the frame drawn round
    // the button still ends left of area_.right. The default area's INT_MAX and INT_MIN reject
    // nothing.
    return at.x + at.w <= area_.right - columnPadding(ui_) && at.y >= area_.bottom;
}

void ButtonColumns::openFor(const char* caption)
{
    if (full_) return;
    // A new column's buttons start inside its frame, below the row's top.
    const nv::Rect size = caption ? buttonSize(ui_, caption) : nv::Rect{};
    const nv::Rect at = ui_.nextRect(size);
    const int pad = columnPadding(ui_);
    // An empty column (null caption) has a zero size and is checked only against the right edge.
    if (at.x + pad + size.w > area_.right - pad || (caption && at.y - pad < area_.bottom)) {
        full_ = true;
        return;
    }
    ui_.beginFrame(layout::kTopLeftColumn);
    ui_.beginGroup(nv::GroupDefault);
    open_ = true;
}
