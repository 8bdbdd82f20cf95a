// The random input stream: a seed repeats it, no button goes down or up in a
// forbidden rect, and every kind of input, button and modifier occurs.
#include <gtest/gtest.h>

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

TEST(RandomInput, ASeedRepeatsItsStreamAndAnotherSeedDoesNot)
{
    const auto a = randomInputs(7, 300, area());
    const auto b = randomInputs(7, 300, area());
    const auto c = randomInputs(8, 300, area());
    ASSERT_EQ(a.size(), 300u);
    std::string sa, sb, sc;
    for (size_t i = 0; i < a.size(); ++i) {
        sa += describe(a[i]) + "\n";
        sb += describe(b[i]) + "\n";
        sc += describe(c[i]) + "\n";
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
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

}  // namespace
