// The dialog's widget pass: directory (and file) columns from the top-left
// corner, the roots and "Reject" at the top-right, the path line at the
// bottom-left, "OK" and "Cancel" at the bottom-right. The bottom row and the
// roots come first, the directory columns last, kept to the room the others
// leave them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#include "border_area.h"
#include "dir_dialog.h"
#include "dir_dialog_columns.h"
#include "layout_flags.h"
#include "options.h"
#include "window_calls.h"

namespace {

constexpr int kPathLength = 511;
// A path line squeezed below this width still keeps room for its caret.
constexpr int kLeastLineWidth = 8;

void setPath(char (&path)[kPathLength + 1], const char* text) { std::snprintf(path, sizeof path, "%s", text); }

// The top edge of the current group.
int topOf(const nv::UIContext& ui)
{
    const nv::Rect& b = ui.groups[ui.groupIndex].bounds;
    return b.y + b.h;
}

// The left edge of the "OK" / "Cancel" frame that the row at the bottom-right
// corner of `outer` (the outer frame's group) lays out: the row a margin in
// from the corner, the frame around the buttons another, the buttons a
// spacing apart.
int buttonsLeft(nv::UIContext& ui, const nv::Rect& outer)
{
    nv::Rect rt;
    const int ok = ui.painter->buttonRect(nv::nullRect, "OK", rt).w;
    const int cancel = ui.painter->buttonRect(nv::nullRect, "Cancel", rt).w;
    return outer.x + outer.w - 3 * ui.painter->groupMargin() - ui.painter->widgetSpacing() - ok - cancel;
}

// The path line keeps its automatic width while it fits left of `right`;
// else it takes the room up to there and shows the part of the path around
// its caret.
nv::Rect pathLineRect(nv::UIContext& ui, const char* path, int right)
{
    nv::Rect rt;
    const nv::Rect automatic = ui.painter->lineEditRect(nv::nullRect, path, rt);
    const int x = ui.nextRect(automatic).x;
    if (x + automatic.w <= right) return nv::nullRect;
    return nv::Rect{0, 0, std::max(right - x, kLeastLineWidth), 0};
}

}  // namespace

void DirDialog::draw()
{
    const BorderArea area = borderArea(width, height, optBorder);
    const int spacing = ui.painter->widgetSpacing();
    ui.begin();
    ui.beginFrame(nv::GroupLayoutAbsolute, area.frame);
    const nv::Rect outer = ui.groups[ui.groupIndex].bounds;

    auto changeInto = [this](const std::string& name) {
        listing->changeDir(name);
        setPath(path, listing->cwd);
        requestRedisplay();
    };

    // The path line before "OK" and "Cancel": a press on them releases its
    // focus first, so they take a click whose press and release come in
    // one frame.
    ui.beginGroup(layout::kBottomLeftRow);
    const int lineRight = buttonsLeft(ui, outer) - spacing;
    if (ui.lineEdit(pathLineRect(ui, path, lineRight), path, kPathLength, &editState)) {
        std::cout << "" << std::setw(15) << editState << " cn\n";
        std::cout << "" << std::setw(15) << path << " text\n";
        requestRedisplay();
    }
    int bottomRowTop = topOf(ui);
    ui.endGroup();

    ui.beginGroup(layout::kBottomRightRow);
    ui.beginFrame(nv::GroupDefault);
    if (ui.button(nv::nullRect, "OK")) {
        done = !done;
        accepted = true;
    }
    if (ui.button(nv::nullRect, "Cancel")) done = !done;
    ui.endFrame();
    bottomRowTop = std::max(bottomRowTop, topOf(ui));
    ui.endGroup();

    ui.beginGroup(layout::kTopRightRow);
    ButtonColumns roots(ui, area.columnLimit);
    roots.open(listing->roots);
    roots.add(listing->roots, changeInto);
    // "Reject" in a group of its own below the roots, in the same frame.
    ui.endGroup();
    ui.beginGroup(nv::GroupDefault);
    if (ui.checkButton(nv::nullRect, "Reject", &optReject)) requestRedisplay();
    roots.close();
    const int rootsLeft = ui.groups[ui.groupIndex].bounds.x;
    ui.endGroup();

    ui.beginGroup(layout::kTopLeftRow);
    ButtonColumns columns(ui, area.columnLimit, ColumnArea{rootsLeft - spacing, bottomRowTop});
    columns.open(listing->dirs);
    columns.add(listing->dirs, changeInto);
    columns.close();
    if (!dirsOnly) {
        columns.open(listing->files);
        columns.add(listing->files, [this](const std::string& name) {
            // A path beyond the line's 511 characters, or without a known
            // directory, is refused: the path stays as it was.
            const size_t dirLength = std::strlen(listing->cwd);
            if (dirLength > 0 && dirLength + 1 + name.size() <= kPathLength)
                setPath(path, (std::string(listing->cwd) + "/" + name).c_str());
            requestRedisplay();
        });
        columns.close();
    }
    ui.endGroup();

    ui.endFrame();
    ui.end();
}
