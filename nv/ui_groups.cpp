// The layout stack: placing widget rects, opening and closing groups, frames
// and panels.
#include <algorithm>

#include "ui_context.h"
#include "ui_input_rules.h"

namespace nv {

namespace {

// Last slot of groups[64]; beginGroup increments before writing, so it stops opening groups once
// the index has reached this value.
constexpr int kMaxGroupIndex = 63;

int layoutOf(int flags)
{
    return flags & GroupLayoutMask;
}

bool isFlow(int flags)
{
    return (flags & (GroupLayoutVertical | GroupLayoutHorizontal)) != 0;
}

// The spacing before the next item: only once the group has extent along
// its direction.
int spacingOf(const Group& g)
{
    // Example: a vertical group still of height 0 gives 0, so its first widget touches the group's
    // edge; later widgets are spaced apart.
    const int layout = layoutOf(g.flags);
    if (layout == GroupLayoutVertical) return g.bounds.h > 0 ? g.space : 0;
    if (layout == GroupLayoutHorizontal) return g.bounds.w > 0 ? g.space : 0;
    return 0;
}

// Force together with Absolute keeps the request as it is. GroupDefault copies the parent's flags,
// or under an absolute parent becomes a vertical group anchored top-left. A flow child in a flow
// parent takes the parent's alignment bits in place of its own.
int resolveFlags(int flags, int parentFlags)
{
    if ((flags & GroupForce) && (flags & GroupLayoutAbsolute)) return flags;
    if (flags & GroupDefault) {
        return layoutOf(parentFlags) == GroupLayoutAbsolute
                   ? GroupParentLeft | GroupParentTop | GroupAlignTop | GroupAlignLeft | GroupLayoutVertical
                   : parentFlags;
    }
    if (isFlow(parentFlags) && isFlow(flags)) return (flags & ~GroupAlignMask) | (parentFlags & GroupAlignMask);
    return flags;
}

// Origin of a new group g (flags and margin resolved) opened with rect in p.
void placeGroup(const Group& p, Group& g, const Rect& rect)
{
    const Rect& pb = p.bounds;
    const int m = g.margin;
    const int s = spacingOf(p);
    int x = rect.x;
    int y = rect.y;
    switch (layoutOf(p.flags)) {
    // Example: parent {0,0,800,600}, nullRect, margin 5, ParentTop|AlignTop gives x = 5 and y =
    // 5-10+600 = 595, so the group's outer top meets the parent's top.
    case GroupLayoutAbsolute:
        x = pb.x + rect.x + m;
        if (g.flags & GroupAlignRight) x -= 2 * m + rect.w;
        if (g.flags & GroupParentRight) x += pb.w;
        y = pb.y + rect.y + m;
        if (g.flags & GroupAlignTop) y -= 2 * m + rect.h;
        if (g.flags & GroupParentTop) y += pb.h;
        break;
    case GroupLayoutVertical:
        x = pb.x + rect.x + m;
        if (p.flags & GroupAlignRight) x += pb.w - rect.w - 2 * m;
        // A flow child starts past the parent's current extent plus margin and spacing: above it,
        // or below it when the parent is AlignTop, since y grows upward.
        y = (p.flags & GroupAlignTop) ? pb.y + rect.y - m - rect.h - s : pb.y + pb.h + rect.y + m + s;
        break;
    case GroupLayoutHorizontal:
        x = (p.flags & GroupAlignRight) ? pb.x + rect.x - m - rect.w - s : pb.x + pb.w + rect.x + m + s;
        y = pb.y + rect.y + m;
        if (p.flags & GroupAlignTop) y += pb.h - rect.h - 2 * m;
        break;
    default:
        break;
    }
    g.bounds = {x, y, rect.w, rect.h};
}

// Grows p to hold c's bounds enlarged by c's margin.
void growAround(Rect& p, const Group& c)
{
    const Rect& b = c.bounds;
    const int m = c.margin;
    // Example: p {0,0,100,20} and child bounds {5,-45,50,40} with margin 5 give {0,-50,100,70}.
    const int left = std::min(p.x, b.x - m);
    const int right = std::max(p.x + p.w, b.x + b.w + m);
    const int bottom = std::min(p.y, b.y - m);
    const int top = std::max(p.y + p.h, b.y + b.h + m);
    p = {left, bottom, right - left, top - bottom};
}

// One axis of a flow group: places an item of extent len after the group's
// extent (before it when reversed) with spacing s, and grows the group.
void stackAlong(int& groupPos, int& groupLen, int& itemPos, int len, int s, bool reversed)
{
    // Example, reversed: pos 100 and len 0 take an item of 20 at 80; with spacing 4 the next item
    // of 20 goes to 56, and len becomes 44.
    if (reversed) {
        groupPos -= len + s;
        itemPos = groupPos;
    } else {
        itemPos = groupPos + groupLen + s;
    }
    groupLen += s + len;
}

// The other axis: the item at offset off from the group's near edge, or from
// its far edge when far; the group widens to hold it.
void alignAcross(int& groupPos, int& groupLen, int& itemPos, int off, int len, bool far)
{
    if (far) {
        // Only the near side grows: pos 10, len 50 and an item 80 wide with off 0 put the item at
        // -20, and the group becomes pos -20, len 80.
        itemPos = groupPos + groupLen - len + off;
        if (itemPos < groupPos) {
            groupLen += groupPos - itemPos;
            groupPos = itemPos;
        }
    } else {
        itemPos = groupPos + off;
        groupLen = std::max(groupLen, off + len);
    }
}

// Places a widget rect r in group, which grows to hold it.
Rect placeWidget(Group& group, const Rect& r)
{
    Rect& g = group.bounds;
    const int s = spacingOf(group);
    Rect out = r;
    switch (layoutOf(group.flags)) {
    case GroupLayoutAbsolute:
        // Absolute groups take r as an offset from their origin and do not grow.
        out.x = g.x + r.x;
        out.y = g.y + r.y;
        break;
    case GroupLayoutVertical:
        stackAlong(g.y, g.h, out.y, r.h, s, group.flags & GroupAlignTop);
        alignAcross(g.x, g.w, out.x, r.x, r.w, group.flags & GroupAlignRight);
        break;
    case GroupLayoutHorizontal:
        stackAlong(g.x, g.w, out.x, r.w, s, group.flags & GroupAlignRight);
        alignAcross(g.y, g.h, out.y, r.y, r.h, group.flags & GroupAlignTop);
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

Rect UIContext::layoutRect(const Rect& r)
{
    return placeWidget(groups[groupIndex], r);
}

Rect UIContext::nextRect(const Rect& r) const
{
    Group copy = groups[groupIndex];
    return placeWidget(copy, r);
}

void UIContext::beginGroup(int flags, const Rect& rect)
{
    // A full stack opens nothing but counts the call; endGroup consumes that count first, so begin
    // and end calls still pair up.
    if (groupIndex >= kMaxGroupIndex) {
        ++excessGroups;
        return;
    }
    const Group& p = groups[groupIndex];
    Group& g = groups[++groupIndex];
    g.flags = resolveFlags(flags, p.flags);
    g.margin = (g.flags & GroupNoMargin) ? 0 : painter->groupMargin();
    g.space = (g.flags & GroupNoSpace) ? 0 : painter->widgetSpacing();
    placeGroup(p, g, rect);
}

void UIContext::endGroup()
{
    if (excessGroups > 0) {
        --excessGroups;
        return;
    }
    if (groupIndex == 0) return;
    Group& p = groups[groupIndex - 1];
    const int layout = layoutOf(p.flags);
    // Only flow parents grow around the closed child, its margin included.
    if (layout == GroupLayoutVertical || layout == GroupLayoutHorizontal) growAround(p.bounds, groups[groupIndex]);
    --groupIndex;
}

void UIContext::beginFrame(int flags, const Rect& rect, int style)
{
    (void)style;
    beginGroup(flags, rect);
}

void UIContext::endFrame()
{
    // Taken before endGroup pops: the frame is drawn around the group just closed, and not at all
    // when the call met the root or an excess group.
    const bool closesRealGroup = excessGroups == 0 && groupIndex > 0;
    const Group closed = groups[groupIndex];
    endGroup();
    if (closesRealGroup) painter->drawFrame(closed.bounds, closed.margin, 0);
}

bool UIContext::beginPanel(Rect& rect, const char* text, bool* isUnfold, int flags, int style)
{
    Rect rt;
    Rect ra;
    const Rect r = painter->panelRect(Rect{rect.x, rect.y, 0, 0}, text, rt, ra);
    const bool byDefault = (flags & GroupDefault) != 0;
    // Keeps the caller's layout, alignment and GroupForce bits and drops the parent anchoring; the
    // title group never has margin or spacing.
    const int titleFlags = byDefault ? GroupNoMargin | GroupNoSpace | GroupAlignTop | GroupAlignLeft |
                                           GroupLayoutVertical
                                     : (flags & 0xC0FF) | GroupNoMargin | GroupNoSpace;
    const int contentFlags = byDefault ? GroupParentLeft | GroupParentTop | GroupAlignTop | GroupAlignLeft |
                                             GroupLayoutVertical
                                       : flags;
    beginGroup(titleFlags, r);
    Rect b = groups[groupIndex].bounds;
    const bool isDown = focusInRect(b);
    const bool hover = mouseInRect(b);
    ButtonState& left = mouseButtons[0];
    if (isDown) {
        // The panel follows the drag.
        mouseCaptured = true;
        // Measured from the last press position, which then moves to the cursor so each frame adds
        // only new motion: a press at (100,200) with the cursor at (110,195) moves rect by
        // (10,-5).
        const int dx = cursorX - left.x;
        const int dy = cursorY - left.y;
        rect.x += dx;
        rect.y += dy;
        b.x += dx;
        b.y += dy;
        left.x = cursorX;
        left.y = cursorY;
    }
    const Rect foldCell{b.x + ra.x, b.y + ra.y, ra.w, ra.h};
    // isUnfold must not be null; a click on the fold cell toggles it.
    if (clicked(*this, foldCell, isDown)) *isUnfold = !*isUnfold;
    painter->drawPanel(b, text, rt, ra, *isUnfold, hover, isDown, style);
    // Unfolded, the content group opens inside the title group with the caller's size, and
    // endPanel must close both. Folded, the title group closes here and endPanel must not follow.
    if (*isUnfold) {
        beginGroup(contentFlags, Rect{0, 0, rect.w, rect.h});
        return true;
    }
    endGroup();
    return false;
}

void UIContext::endPanel()
{
    endFrame();
    endGroup();
}

}  // namespace nv
