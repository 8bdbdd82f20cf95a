// The dialog's widget pass: directory (and file) columns from the top-left
// corner, the roots and "Reject" at the top-right, the path line at the
// bottom-left, "OK" and "Cancel" at the bottom-right.
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "border_area.h"
#include "dir_dialog.h"
#include "layout_flags.h"
#include "options.h"
#include "window_calls.h"

namespace {

constexpr size_t kCaptionLength = 24;
constexpr int kPathLength = 511;

// The name cut to its first 24 characters.
struct Caption {
    explicit Caption(const std::string& name)
    {
        const size_t n = name.size() < kCaptionLength ? name.size() : kCaptionLength;
        std::memcpy(text, name.data(), n);
        text[n] = 0;
    }
    char text[kCaptionLength + 1];
};

void openColumn(nv::UIContext& ui)
{
    ui.beginFrame(layout::kTopLeftColumn);
    ui.beginGroup(nv::GroupDefault);
}

void closeColumn(nv::UIContext& ui)
{
    ui.endGroup();
    ui.endFrame();
}

// One button per name in the open column, continued in a new column to the
// right whenever the current one grows beyond `limit` pixels. onClick gets a
// copy of the clicked name (the list may be rebuilt by it).
template <class OnClick>
void buttonEntries(nv::UIContext& ui, const std::vector<std::string>& names, int limit, OnClick onClick)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (ui.button(nv::nullRect, Caption(names[i]).text)) onClick(std::string(names[i]));
        if (ui.groups[ui.groupIndex].bounds.h > limit) {
            closeColumn(ui);
            openColumn(ui);
        }
    }
}

void setPath(char (&path)[kPathLength + 1], const char* text) { std::snprintf(path, sizeof path, "%s", text); }

}  // namespace

void DirDialog::draw()
{
    const BorderArea area = borderArea(width, height, optBorder);
    ui.begin();
    ui.beginFrame(nv::GroupLayoutAbsolute, area.frame);
    const int limit = area.columnLimit;

    auto changeInto = [this](const std::string& name) {
        listing->changeDir(name);
        setPath(path, listing->cwd);
        requestRedisplay();
    };

    ui.beginGroup(layout::kTopLeftRow);
    openColumn(ui);
    buttonEntries(ui, listing->dirs, limit, changeInto);
    closeColumn(ui);
    if (!dirsOnly) {
        openColumn(ui);
        buttonEntries(ui, listing->files, limit, [this](const std::string& name) {
            // A path beyond the line's 511 characters, or without a known
            // directory, is refused: the path stays as it was.
            const size_t dirLength = std::strlen(listing->cwd);
            if (dirLength > 0 && dirLength + 1 + name.size() <= kPathLength)
                std::snprintf(path, sizeof path, "%s/%s", listing->cwd, name.c_str());
            requestRedisplay();
        });
        closeColumn(ui);
    }
    ui.endGroup();

    ui.beginGroup(layout::kTopRightRow);
    openColumn(ui);
    buttonEntries(ui, listing->roots, limit, changeInto);
    ui.endGroup();
    ui.beginGroup(nv::GroupDefault);
    if (ui.checkButton(nv::nullRect, "Reject", &optReject)) requestRedisplay();
    ui.endGroup();
    ui.endFrame();
    ui.endGroup();

    ui.beginGroup(layout::kBottomLeftRow);
    if (ui.lineEdit(nv::nullRect, path, kPathLength, &editState)) {
        std::cout << "" << std::setw(15) << editState << " cn\n";
        std::cout << "" << std::setw(15) << path << " text\n";
        requestRedisplay();
    }
    ui.endGroup();

    ui.beginGroup(layout::kBottomRightRow);
    ui.beginFrame(nv::GroupDefault);
    if (ui.button(nv::nullRect, "OK")) {
        done = !done;
        accepted = true;
    }
    if (ui.button(nv::nullRect, "Cancel")) done = !done;
    ui.endFrame();
    ui.endGroup();

    ui.endFrame();
    ui.end();
}
