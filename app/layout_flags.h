// Group flag words of the panel and the dialog: a layout, its alignment and
// the corner of the absolute parent it is anchored at.
#pragma once

#include "ui_types.h"

namespace layout {

using namespace nv;

// Column growing down from the top-left corner (0x0552).
constexpr int kTopLeftColumn = GroupLayoutVertical | GroupAlignLeft | GroupAlignTop | GroupParentLeft | GroupParentTop;
// Row at the top-left corner (0x0554).
constexpr int kTopLeftRow = GroupLayoutHorizontal | GroupAlignLeft | GroupAlignTop | GroupParentLeft | GroupParentTop;
// Right-aligned column growing down from the top-right corner (0x0662).
constexpr int kTopRightColumn =
    GroupLayoutVertical | GroupAlignRight | GroupAlignTop | GroupParentRight | GroupParentTop;
// Row growing leftward from the top-right corner (0x0664).
constexpr int kTopRightRow =
    GroupLayoutHorizontal | GroupAlignRight | GroupAlignTop | GroupParentRight | GroupParentTop;
// Column growing up from the bottom-left corner (0x0992).
constexpr int kBottomLeftColumn =
    GroupLayoutVertical | GroupAlignLeft | GroupAlignBottom | GroupParentLeft | GroupParentBottom;
// Row at the bottom-left corner (0x0994).
constexpr int kBottomLeftRow =
    GroupLayoutHorizontal | GroupAlignLeft | GroupAlignBottom | GroupParentLeft | GroupParentBottom;
// Row growing leftward from the bottom-right corner (0x0AA4).
constexpr int kBottomRightRow =
    GroupLayoutHorizontal | GroupAlignRight | GroupAlignBottom | GroupParentRight | GroupParentBottom;

static_assert(kTopLeftColumn == 0x0552 && kTopLeftRow == 0x0554 && kTopRightColumn == 0x0662 &&
                  kTopRightRow == 0x0664 && kBottomLeftColumn == 0x0992 && kBottomLeftRow == 0x0994 &&
                  kBottomRightRow == 0x0AA4,
              "flag words");

}  // namespace layout
