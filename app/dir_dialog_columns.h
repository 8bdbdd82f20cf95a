// The dialog's columns of buttons, one per name (cut to 24 characters), in a
// row: a column closes once it grows beyond the height limit and the next
// opens beside it. Columns bounded by an area stay left of its right edge
// (their frames included) with their buttons no lower than its bottom: the
// first name that would leave it ends the listing, later ones included. The
// default area bounds nothing.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ui_context.h"

// Its edges are within the window's border area, far from int's limits.
struct ColumnArea {
    int right = INT_MAX;
    int bottom = INT_MIN;
};

class ButtonColumns {
public:
    // Columns in a row growing from a top corner (bounded ones rightward).
    ButtonColumns(nv::UIContext& ui, int heightLimit, const ColumnArea& area = {});

    // Opens a column for names (a column with nothing in it when there are
    // none), unless the area has no room for it.
    void open(const std::vector<std::string>& names);
    // A button per name in the open column and the next ones; a click calls
    // onClick with a copy of the name (the list may be rebuilt by it).
    void add(const std::vector<std::string>& names, const std::function<void(const std::string&)>& onClick);
    // Closes the open column (its group and its frame).
    void close();

private:
    // The open column takes a button with this caption within the area.
    bool fits(const char* caption) const;
    // Opens a column whose first button has this caption (none: null).
    void openFor(const char* caption);

    nv::UIContext& ui_;
    int heightLimit_;
    ColumnArea area_;
    bool open_ = false;
    bool full_ = false;
};
