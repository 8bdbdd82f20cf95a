// The random input stream: a seed repeats it, no button goes down or up in a
// forbidden rect, every kind of input, button and modifier occurs, and the
// aims come whole, in turns, one in every stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "random_input.h"

namespace {

InputArea area()
{
    InputArea a;
    a.width = 1024;
    a.height = 900;
    a.targets = {{25, 25, 40, 20}, {25, 70, 120, 20}, {800, 30, 190, 20}};
    // The second target entirely, and a strip across the window.
    a.forbidden = {{25, 70, 120, 20}, {0, 400, 1024, 30}};
    return a;
}

// Three aims; the second one's middle step lies beyond the area (a larger
// window) and its last one is all forbidden.
InputArea aimedArea()
{
    InputArea a = area();
    a.aims = {
        {"first", {{{{30, 30, 10, 10}}}, {{{200, 200, 5, 5}, {300, 300, 5, 5}}}}},
        {"second", {{{{500, 500, 20, 20}}}, {{{1100, 950, 30, 30}}}, {{{0, 400, 1024, 30}}}}},
        {"third", {{{{700, 100, 8, 8}}}}},
    };
    return a;
}

// The stream as text, one input a line.
std::string text(const std::vector<RandomInput>& inputs)
{
    std::string s;
    for (const RandomInput& in : inputs) s += describe(in) + "\n";
    return s;
}

TEST(RandomInput, ASeedRepeatsItsStreamAndAnotherSeedDoesNot)
{
    ASSERT_EQ(randomInputs(7, 300, area()).size(), 300u);
    EXPECT_EQ(text(randomInputs(7, 300, area())), text(randomInputs(7, 300, area())));
    EXPECT_NE(text(randomInputs(7, 300, area())), text(randomInputs(8, 300, area())));
    // With aims too.
    EXPECT_EQ(text(randomInputs(7, 300, aimedArea(), 30)), text(randomInputs(7, 300, aimedArea(), 30)));
    EXPECT_NE(text(randomInputs(7, 300, aimedArea(), 30)), text(randomInputs(8, 300, aimedArea(), 30)));
}

TEST(RandomInput, ButtonsStayInTheWindowAndOutOfForbiddenRects)
{
    const InputArea a = area();
    for (uint32_t seed = 1; seed <= 40; ++seed)
        for (const RandomInput& in : randomInputs(seed, 400, a)) {
            for (const auto& [x, y] : {std::pair{in.x, in.y}, {in.toX, in.toY}}) {
                ASSERT_TRUE(contains({0, 0, a.width, a.height}, x, y)) << describe(in);
                if (in.kind == InputKind::Key) continue;
                for (const ScreenRect& r : a.forbidden)
                    ASSERT_FALSE(contains({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, x, y)) << seed << " " << describe(in);
            }
        }
}

TEST(RandomInput, EveryKindButtonAndModifierOccurs)
{
    std::set<std::string> seen;
    for (const RandomInput& in : randomInputs(3, 400, area())) {
        const std::string mod = in.modifiers.empty() ? "none" : in.modifiers[0];
        switch (in.kind) {
        case InputKind::Key:
            EXPECT_NE(in.key, "q");
            EXPECT_NE(in.key, "Q");
            seen.insert("key");
            break;
        case InputKind::Click:
            seen.insert("click " + std::to_string(in.button));
            break;
        case InputKind::Drag:
            EXPECT_GE(in.steps, 1);
            seen.insert("drag " + std::to_string(in.button) + " " + mod);
            break;
        case InputKind::Wheel:
            seen.insert(in.up ? "wheel up" : "wheel down");
            break;
        }
    }
    for (int b = 1; b <= 3; ++b) {
        EXPECT_TRUE(seen.count("click " + std::to_string(b))) << b;
        for (const char* m : {"none", "Shift_L", "Control_L", "Alt_L"})
            EXPECT_TRUE(seen.count("drag " + std::to_string(b) + " " + m)) << b << " " << m;
    }
    for (const char* k : {"key", "wheel up", "wheel down"}) EXPECT_TRUE(seen.count(k)) << k;
}

TEST(RandomInput, AimsComeWholeInTurnsOneInEveryStretchOfRandomInput)
{
    const InputArea a = aimedArea();
    const auto inputs = randomInputs(5, 300, a, 30);
    int random = 0;
    std::vector<std::string> aims;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const RandomInput& in = inputs[i];
        if (in.aim.empty()) {
            ++random;
            continue;
        }
        ASSERT_EQ(in.kind, InputKind::Click) << describe(in);
        EXPECT_EQ(in.button, 1);
        EXPECT_TRUE(in.modifiers.empty());
        const auto aim = std::find_if(a.aims.begin(), a.aims.end(), [&](const Aim& m) { return m.name == in.aim; });
        ASSERT_NE(aim, a.aims.end());
        const auto& choices = aim->steps[static_cast<size_t>(in.aimStep)].choices;
        EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [&](const ScreenRect& r) {
            return contains(r, in.x, in.y);
        })) << describe(in);
        for (const ScreenRect& r : a.forbidden) EXPECT_FALSE(contains(r, in.x, in.y)) << describe(in);
        if (in.aimStep != 0) continue;
        // A whole aim: its steps in order, the forbidden one left out.
        const size_t steps = in.aim == "second" ? 2 : aim->steps.size();
        ASSERT_LE(i + steps, inputs.size());
        for (size_t s = 0; s < steps; ++s) {
            EXPECT_EQ(inputs[i + s].aim, in.aim);
            EXPECT_EQ(inputs[i + s].aimStep, static_cast<int>(s));
        }
        if (i + steps < inputs.size()) {
            EXPECT_NE(inputs[i + steps].aimStep, static_cast<int>(steps));
        }
        // The k-th aim comes within the k-th stretch of 30 random inputs.
        EXPECT_EQ(random / 30, static_cast<int>(aims.size())) << i;
        aims.push_back(in.aim);
    }
    EXPECT_EQ(random, 300);
    ASSERT_EQ(aims.size(), 10u);
    // Turns of three: the first aim first, then the other two.
    for (size_t t = 0; t + 3 <= aims.size(); t += 3) {
        EXPECT_EQ(aims[t], "first");
        EXPECT_EQ(std::set<std::string>(aims.begin() + t, aims.begin() + t + 3),
                  (std::set<std::string>{"first", "second", "third"}));
    }
    // Both orders of the other two occur over the seeds.
    std::set<std::string> orders;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        std::string order;
        for (const RandomInput& in : randomInputs(seed, 90, a, 30))
            if (in.aimStep == 0 && !in.aim.empty()) order += in.aim[0];
        orders.insert(order);
    }
    EXPECT_EQ(orders, (std::set<std::string>{"fst", "fts"}));
}

TEST(RandomInput, WithoutAnAimIntervalTheAimsStayOut)
{
    EXPECT_EQ(text(randomInputs(9, 200, area())), text(randomInputs(9, 200, aimedArea())));
}

}  // namespace
