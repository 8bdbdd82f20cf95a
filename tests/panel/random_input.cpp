/*
 * Turns a seed into a repeatable list of window inputs. randomInputs drives one Draw engine
 * through the key, click, drag, wheel and menu-pick makers, and at spaced points splices in an
 * aim's clicks in the order AimTurns gives. Every choice comes from that one engine, so the order
 * of the calls fixes the stream: an extra or skipped draw shifts everything after it. A pointer
 * position is carried from input to input so that keys land where the last input left it. Button
 * points pass through allowed, which draws again until they clear the forbidden rects.
 */
#include "random_input.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>

namespace {

// The key table of the viewer (Q left out), as X keysym names.
const char* const kKeys[] = {
    "F1", "F2", "Return", "Up", "Prior", "Down", "Next", "Tab", "space", "l", "i", "n", "d", "Delete",
    "x",  "Escape", "v", "a", "c", "m", "s", "o", "p", "z", "f", "0", "1",
};
// Keys that also mean something with Ctrl held.
const char* const kCtrlKeys[] = {"d", "s", "Delete"};
// Indexed by someModifier as m - 1, so the order must match its none, Shift, Ctrl, Alt numbering.
const char* const kModifiers[] = {"Shift_L", "Control_L", "Alt_L"};

// Each forbidden rect grows by this on every side; {0, 400, 1024, 30} blocks y from 397 to 432.
constexpr int kMargin = 3;  // around a forbidden rect

// mt19937's output is fixed by the standard; the ranges below are our own,
// so a seed means the same stream with any standard library.
class Draw {
public:
    explicit Draw(uint32_t seed) : engine_(seed) {}
    // 0 .. n - 1
    int below(int n) { return n > 0 ? static_cast<int>(engine_() % static_cast<uint32_t>(n)) : 0; }
    // Inclusive at both ends: between(1, 8) is 1 + below(8), giving 1..8; between(-120, 120) draws
    // below(241).
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // percent(0) is never true and percent(100) always is.
    bool percent(int p) { return below(100) < p; }

private:
    std::mt19937 engine_;
};

bool isForbidden(const InputArea& area, int x, int y)
{
    return std::any_of(area.forbidden.begin(), area.forbidden.end(), [&](const ScreenRect& r) {
        return contains({r.x - kMargin, r.y - kMargin, r.w + 2 * kMargin, r.h + 2 * kMargin}, x, y);
    });
}

struct Point {
    int x;
    int y;
};

Point anywhere(Draw& draw, const InputArea& area)
{
    return {draw.below(area.width), draw.below(area.height)};
}

// Inside r, within the window.
Point inside(Draw& draw, const InputArea& area, const ScreenRect& r)
{
    // max(..., 1) makes an empty rect still yield its origin; the clamp keeps points of rects
    // reaching past the window inside it.
    const Point p{r.x + draw.below(std::max(r.w, 1)), r.y + draw.below(std::max(r.h, 1))};
    return {std::clamp(p.x, 0, area.width - 1), std::clamp(p.y, 0, area.height - 1)};
}

// Inside a random control (when there are any), else anywhere.
Point onControl(Draw& draw, const InputArea& area)
{
    if (area.targets.empty()) return anywhere(draw, area);
    return inside(draw, area, area.targets[static_cast<size_t>(draw.below(static_cast<int>(area.targets.size())))]);
}

// A point drawn again until it lies outside the forbidden rects.
template <class Pick>
Point allowed(const InputArea& area, Pick pick)
{
    // Each pick consumes draws, so rejected tries change the rest of the stream. After 100 misses
    // it walks down the middle column from the centre, and then takes the bottom-right pixel.
    for (int tries = 0; tries < 100; ++tries) {
        const Point p = pick();
        if (!isForbidden(area, p.x, p.y)) return p;
    }
    for (int y = area.height / 2; y < area.height; ++y)
        if (!isForbidden(area, area.width / 2, y)) return {area.width / 2, y};
    return {area.width - 1, area.height - 1};
}

std::vector<std::string> someModifier(Draw& draw)
{
    // below(4): 0 gives no modifier, 1..3 pick from kModifiers.
    const int m = draw.below(4);  // none, Shift, Ctrl, Alt alike
    if (m == 0) return {};
    return {kModifiers[m - 1]};
}

RandomInput key(Draw& draw)
{
    RandomInput in;
    in.kind = InputKind::Key;
    // An 8% share of keys are Ctrl chords; below(3) covers the three entries of kCtrlKeys.
    if (draw.percent(8)) {
        in.key = kCtrlKeys[draw.below(3)];
        in.modifiers = {"Control_L"};
        return in;
    }
    in.key = kKeys[draw.below(static_cast<int>(std::size(kKeys)))];
    // Letters work in both cases.
    if (in.key.size() == 1 && in.key[0] >= 'a' && draw.percent(15)) in.modifiers = {"Shift_L"};
    return in;
}

RandomInput click(Draw& draw, const InputArea& area)
{
    RandomInput in;
    in.kind = InputKind::Click;
    const int b = draw.below(10);
    // b 0..6 gives button 1 (70%), 7..8 gives 3 (20%) and 9 gives 2 (10%).
    in.button = b < 7 ? 1 : (b < 9 ? 3 : 2);
    // someModifier can still return none, so about 15% of clicks carry a modifier.
    if (draw.percent(20)) in.modifiers = someModifier(draw);
    const Point p = allowed(area, [&] { return draw.percent(65) ? onControl(draw, area) : anywhere(draw, area); });
    // A click presses and releases at the same point.
    in.x = in.toX = p.x;
    in.y = in.toY = p.y;
    return in;
}

// A left click on a menu's button, then on one of its entries.
void menuPick(Draw& draw, const InputArea& area, std::vector<RandomInput>& out)
{
    // Needs a non-empty menus list; randomInputs checks this before calling.
    const MenuRects& menu = area.menus[static_cast<size_t>(draw.below(static_cast<int>(area.menus.size())))];
    const ScreenRect* entry =
        menu.entries.empty() ? nullptr
                             : &menu.entries[static_cast<size_t>(draw.below(static_cast<int>(menu.entries.size())))];
    // The button comes first, then the entry; a menu without entries yields only the button click.
    // The button stays at its default of 1.
    for (const ScreenRect* r : {&menu.button, entry}) {
        if (!r) continue;
        RandomInput in;
        in.kind = InputKind::Click;
        const Point p = allowed(area, [&] { return inside(draw, area, *r); });
        in.x = in.toX = p.x;
        in.y = in.toY = p.y;
        out.push_back(in);
    }
}

RandomInput drag(Draw& draw, const InputArea& area)
{
    RandomInput in;
    in.kind = InputKind::Drag;
    in.button = draw.between(1, 3);
    in.modifiers = someModifier(draw);
    const bool fromControl = draw.percent(50);
    const Point from = allowed(area, [&] { return fromControl ? onControl(draw, area) : anywhere(draw, area); });
    // Drags from a control stay short; the end is clamped to the window before allowed tests it.
    const int reach = fromControl ? 120 : 300;
    const Point to = allowed(area, [&] {
        return Point{std::clamp(from.x + draw.between(-reach, reach), 0, area.width - 1),
                     std::clamp(from.y + draw.between(-reach, reach), 0, area.height - 1)};
    });
    in.x = from.x;
    in.y = from.y;
    in.toX = to.x;
    in.toY = to.y;
    in.steps = draw.between(1, 8);
    return in;
}

RandomInput wheel(Draw& draw, const InputArea& area)
{
    RandomInput in;
    in.kind = InputKind::Wheel;
    const Point p = allowed(area, [&] { return anywhere(draw, area); });
    in.x = p.x;
    in.y = p.y;
    in.up = draw.percent(50);
    in.steps = draw.between(1, 4);
    return in;
}

// The aims in turns: each turn the first one, then the others shuffled
// (by our own draws, like everything else here).
class AimTurns {
public:
    explicit AimTurns(size_t aims) : aims_(aims) {}
    size_t next(Draw& draw)
    {
        // Starts a new turn once the last one is used up: [0, 1, ..., aims-1], then positions
        // 1..end are shuffled by swapping. With 3 aims, i = 2 swaps turn_[2] with turn_[1 +
        // below(2)], giving 0,1,2 or 0,2,1.
        if (at_ == turn_.size()) {
            turn_.assign(1, 0);
            for (size_t i = 1; i < aims_; ++i) turn_.push_back(i);
            for (size_t i = turn_.size() - 1; i > 1; --i)
                std::swap(turn_[i], turn_[1 + static_cast<size_t>(draw.below(static_cast<int>(i)))]);
            at_ = 0;
        }
        return turn_[at_++];
    }

private:
    size_t aims_;
    std::vector<size_t> turn_;
    size_t at_ = 0;
};

// A point of r outside the forbidden rects; false when the draws find none.
bool aimedPoint(Draw& draw, const InputArea& area, const ScreenRect& r, Point& p)
{
    for (int tries = 0; tries < 100; ++tries) {
        // Unlike inside, there is no clamp here, since aim rects may lie beyond the area.
        p = {r.x + draw.below(std::max(r.w, 1)), r.y + draw.below(std::max(r.h, 1))};
        if (!isForbidden(area, p.x, p.y)) return true;
    }
    return false;
}

// The aim's left clicks, one per step (a step whose rect is all forbidden
// gives none).
void appendAim(Draw& draw, const InputArea& area, const Aim& aim, std::vector<RandomInput>& out, Point& pointer)
{
    for (size_t i = 0; i < aim.steps.size(); ++i) {
        const std::vector<ScreenRect>& choices = aim.steps[i].choices;
        // A step with no choices is skipped without drawing.
        if (choices.empty()) continue;
        const ScreenRect& r = choices[static_cast<size_t>(draw.below(static_cast<int>(choices.size())))];
        Point p{};
        if (!aimedPoint(draw, area, r, p)) continue;
        RandomInput in;
        in.kind = InputKind::Click;
        in.x = in.toX = p.x;
        in.y = in.toY = p.y;
        in.aim = aim.name;
        in.aimStep = static_cast<int>(i);
        out.push_back(in);
        // The pointer only moves to points inside the window, so keys never take coordinates
        // outside it.
        if (contains({0, 0, area.width, area.height}, p.x, p.y)) pointer = p;
    }
}

}  // namespace

bool contains(const ScreenRect& r, int x, int y)
{
    // Half-open on both axes; a rect with w or h <= 0 contains nothing.
    return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

std::vector<RandomInput> randomInputs(uint32_t seed, int count, const InputArea& area, int aimEvery)
{
    Draw draw(seed);
    std::vector<RandomInput> inputs;
    inputs.reserve(static_cast<size_t>(std::max(count, 0)));
    Point pointer{area.width / 2, area.height / 2};
    const bool aiming = aimEvery > 0 && !area.aims.empty();
    AimTurns turns(area.aims.size());
    int made = 0;  // random inputs so far
    // The first aim falls at a random count in 0..aimEvery-1; without aiming, nextAim equals count
    // and is never reached.
    int nextAim = aiming ? draw.below(aimEvery) : count;
    while (made < count) {
        // Aim clicks do not add to made, so an aim splices in between random inputs. With aimEvery
        // 30, an aim at made = 12 sets the next one to 30 + below(30), which keeps the k-th aim in
        // the k-th stretch. No aim follows the last random input.
        if (made >= nextAim) {
            appendAim(draw, area, area.aims[turns.next(draw)], inputs, pointer);
            nextAim = (made / aimEvery + 1) * aimEvery + draw.below(aimEvery);
            continue;
        }
        const int kind = draw.below(100);
        // Without menus, kinds 0..4 fall through to key.
        if (kind < 5 && !area.menus.empty()) {
            std::vector<RandomInput> pick;
            menuPick(draw, area, pick);
            // Truncation keeps made from passing count: with one input left, only the button click
            // is kept. pick is never empty, so back() is valid.
            pick.resize(std::min(pick.size(), static_cast<size_t>(count - made)));
            made += static_cast<int>(pick.size());
            pointer = {pick.back().x, pick.back().y};
            inputs.insert(inputs.end(), pick.begin(), pick.end());
            continue;
        }
        RandomInput in;
        if (kind < 38)
            in = key(draw);
        else if (kind < 70)
            in = click(draw, area);
        else if (kind < 90)
            in = drag(draw, area);
        else
            in = wheel(draw, area);
        // A key goes where the pointer was left.
        if (in.kind == InputKind::Key) {
            in.x = in.toX = pointer.x;
            in.y = in.toY = pointer.y;
        }
        // A drag leaves the pointer at its release point.
        pointer = {in.kind == InputKind::Drag ? in.toX : in.x, in.kind == InputKind::Drag ? in.toY : in.y};
        inputs.push_back(std::move(in));
        ++made;
    }
    return inputs;
}

// One line per record, with the formats shown in the header's examples; coordinates follow any
// modifiers.
std::string describe(const RandomInput& in)
{
    std::ostringstream s;
    switch (in.kind) {
    case InputKind::Key:
        s << "key " << in.key;
        break;
    case InputKind::Click:
        s << "click " << in.button;
        break;
    case InputKind::Drag:
        s << "drag " << in.button;
        break;
    case InputKind::Wheel:
        s << "wheel " << (in.up ? "up" : "down");
        break;
    }
    for (const std::string& m : in.modifiers) s << " +" << m;
    s << " (" << in.x << "," << in.y << ")";
    if (in.kind == InputKind::Drag) s << "->(" << in.toX << "," << in.toY << ")";
    if (in.kind == InputKind::Drag || in.kind == InputKind::Wheel) s << " in " << in.steps;
    if (!in.aim.empty()) s << " aim " << in.aim << " " << in.aimStep;
    return s.str();
}
