// A seeded stream of random window input: keys of the viewer's key table,
// clicks, drags with each mouse button and modifier, and wheel steps, with
// aimed click sequences among them. Plain records; the same seed and area
// give the same stream everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Window pixels, y from the top.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

enum class InputKind { Key, Click, Drag, Wheel };

struct RandomInput {
    InputKind kind = InputKind::Key;
    std::string key;                     // X keysym name (Key)
    std::vector<std::string> modifiers;  // X keysym names held down meanwhile
    int button = 1;                      // X button: 1 left, 2 middle, 3 right
    int x = 0;                           // press point, or the pointer for Key and Wheel
    int y = 0;
    int toX = 0;                         // release point (Drag)
    int toY = 0;
    int steps = 0;                       // motion steps (Drag), wheel steps (Wheel)
    bool up = false;                     // wheel direction
    std::string aim;                     // the aim a click belongs to; empty for random input
    int aimStep = 0;                     // its step within that aim
};

// A menu's button and the entries it shows while open.
struct MenuRects {
    ScreenRect button;
    std::vector<ScreenRect> entries;
};

// One left click of an aim, inside one of these rects (drawn at random);
// rects may lie beyond the area, where a larger window reaches.
struct AimStep {
    std::vector<ScreenRect> choices;
};

// A sequence of left clicks at one target of the run, such as a menu entry
// or a slider, in every place the target can have.
struct Aim {
    std::string name;
    std::vector<AimStep> steps;
};

struct InputArea {
    int width = 0;
    int height = 0;
    std::vector<ScreenRect> targets;    // controls that clicks and drags aim at
    std::vector<MenuRects> menus;       // some clicks come in pairs: a menu, then an entry
    std::vector<ScreenRect> forbidden;  // no button goes down or up inside these
    std::vector<Aim> aims;              // given in turns between the random inputs
};

// `count` random inputs; with aims, one aim at a random place in every
// stretch of `aimEvery` of them, the aims given in turns: each turn gives
// the first aim first and the others in a random order.
std::vector<RandomInput> randomInputs(uint32_t seed, int count, const InputArea& area, int aimEvery = 0);

// One line for failure messages, e.g. "drag 2 +Control_L (10,20)->(40,60) in 5"
// or "click 1 (10,20) aim menu 1".
std::string describe(const RandomInput& input);

bool contains(const ScreenRect& r, int x, int y);
