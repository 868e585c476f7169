// The guard against a tap that ends a game by accident: a guard that lets the
// first tap through ends games; one that holds back the second, or a tap out
// of a game, leaves the player no way to quit.
#include <gtest/gtest.h>

#include "platform/desktop/tap_guard.h"

namespace {

TEST(TapGuard, OnlyASecondTapInTimeEndsAGame)
{
    const struct {
        const char* what;
        bool on;
        // Taps at these ms (playing unless negative), and which pass.
        std::initializer_list<int> taps;
        std::initializer_list<bool> pass;
    } cases[] = {
        {"off, every tap passes", false, {0, 10}, {true, true}},
        {"on, the second tap passes", true, {0, 1999}, {false, true}},
        {"on, a second tap too late asks again", true, {0, 2000, 2500}, {false, false, true}},
        {"the tap that passed starts nothing", true, {0, 100, 200, 300}, {false, true, false, true}},
        {"out of a game every tap passes", true, {-1, -2}, {true, true}},
        {"a tap out of a game ends the asking", true, {0, -100, 200}, {false, true, false}},
        {"the clock's first moment asks too", true, {0}, {false}},
    };
    for (const auto& c : cases) {
        TapGuard guard;
        guard.setOn(c.on);
        auto passes = c.pass.begin();
        for (const int at : c.taps) {
            const bool playing = at >= 0;
            const uint64_t nowUs = static_cast<uint64_t>(at < 0 ? -at : at) * 1000;
            EXPECT_EQ(guard.passes(playing, nowUs), *passes++) << c.what << ", the tap at " << at << " ms";
        }
    }
}

TEST(TapGuard, AsksForTwoSecondsThenLetsTheHostDrawAgain)
{
    TapGuard guard;
    guard.setOn(true);
    EXPECT_EQ(guard.msUntilChange(5'000'000), -1);
    EXPECT_FALSE(guard.passes(true, 5'000'000));
    EXPECT_TRUE(guard.asking(5'000'000));
    EXPECT_EQ(guard.msUntilChange(5'000'001), 2000) << "rounded up, so the host never wakes too early";
    EXPECT_FALSE(guard.poll(6'999'999));
    EXPECT_TRUE(guard.asking(6'999'999));
    EXPECT_EQ(guard.msUntilChange(7'500'000), 0);
    EXPECT_FALSE(guard.asking(7'000'000));
    EXPECT_TRUE(guard.poll(7'000'000)) << "the words go";
    EXPECT_FALSE(guard.poll(7'000'001)) << "once";
    EXPECT_EQ(guard.msUntilChange(7'000'001), -1);
    // Turning it off mid-question lets the next tap through.
    EXPECT_FALSE(guard.passes(true, 8'000'000));
    guard.setOn(false);
    EXPECT_FALSE(guard.asking(8'000'001));
    EXPECT_TRUE(guard.passes(true, 8'000'002));
}

}  // namespace
