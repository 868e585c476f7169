// The timer against a clock the test moves by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/tick_timer.h"

namespace {

constexpr uint64_t kMs = 1000;

// Runs a loop that looks for the tick at the given moments (in microseconds)
// and answers the moments at which a tick was taken.
std::vector<uint64_t> ticksSeenAt(TickTimer& timer, const std::vector<uint64_t>& looks)
{
    std::vector<uint64_t> taken;
    for (uint64_t now : looks) {
        if (timer.due(now)) {
            timer.deliver(now);
            taken.push_back(now);
        }
    }
    return taken;
}

TEST(TickTimer, UnsetTimerNeverTicksAndWaitsForever)
{
    TickTimer timer;
    EXPECT_FALSE(timer.due(0));
    EXPECT_FALSE(timer.due(UINT64_MAX));
    EXPECT_EQ(timer.waitMs(123), -1);
}

TEST(TickTimer, KeepsTheAveragePeriodWhenEveryTickIsTakenLate)
{
    // A loop that wakes a few milliseconds late every time, as a wait with
    // millisecond rounding does, must still average exactly 40 ms.
    TickTimer timer;
    timer.set(40, 0);
    uint64_t now = 0;
    uint64_t ticks = 0;
    while (ticks < 1000) {
        const int wait = timer.waitMs(now);
        ASSERT_GE(wait, 0);
        now += static_cast<uint64_t>(wait) * kMs + 1700 + (ticks % 7) * 300;  // 1.7..3.5 ms late
        if (timer.due(now)) {
            timer.deliver(now);
            ++ticks;
        }
    }
    // 1000 periods of 40 ms, plus at most the lateness of the last one.
    EXPECT_GE(now, 40000 * kMs);
    EXPECT_LT(now, 40000 * kMs + 5 * kMs);
}

TEST(TickTimer, WaitIsRoundedUpSoTheLoopNeverWakesEarly)
{
    const struct {
        uint64_t now;
        int wait;
    } cases[] = {
        {0, 40}, {1, 40}, {999, 40}, {1000, 39}, {39001, 1}, {39999, 1}, {40000, 0}, {90000, 0},
    };
    for (const auto& c : cases) {
        TickTimer timer;
        timer.set(40, 0);
        EXPECT_EQ(timer.waitMs(c.now), c.wait) << "at " << c.now << " us";
    }
}

TEST(TickTimer, AStallGivesOneTickAndThenANewSchedule)
{
    TickTimer timer;
    timer.set(40, 0);
    // Nobody looks for 500 ms: twelve periods pass, one tick is pending.
    const std::vector<uint64_t> taken =
        ticksSeenAt(timer, {500 * kMs, 500 * kMs, 501 * kMs, 539 * kMs, 540 * kMs, 579 * kMs, 580 * kMs});
    EXPECT_EQ(taken, (std::vector<uint64_t>{500 * kMs, 540 * kMs, 580 * kMs}));
}

TEST(TickTimer, ASmallDelayKeepsTheScheduleWithoutABurst)
{
    TickTimer timer;
    timer.set(40, 0);
    // Taken 30 ms late: the next tick still comes at 80 ms, not at 110.
    const std::vector<uint64_t> taken = ticksSeenAt(timer, {70 * kMs, 79 * kMs, 80 * kMs, 80 * kMs, 119 * kMs, 120 * kMs});
    EXPECT_EQ(taken, (std::vector<uint64_t>{70 * kMs, 80 * kMs, 120 * kMs}));
}

TEST(TickTimer, SettingAgainStartsTheNewPeriodFromThatMoment)
{
    TickTimer timer;
    timer.set(40, 0);
    ASSERT_EQ(ticksSeenAt(timer, {40 * kMs}).size(), 1u);
    // The frame guard lengthens the period at 60 ms: the old 80 ms tick is gone.
    timer.set(45, 60 * kMs);
    const std::vector<uint64_t> taken =
        ticksSeenAt(timer, {80 * kMs, 104 * kMs, 105 * kMs, 149 * kMs, 150 * kMs});
    EXPECT_EQ(taken, (std::vector<uint64_t>{105 * kMs, 150 * kMs}));
}

TEST(TickTimer, SettingAgainDropsAPendingTick)
{
    TickTimer timer;
    timer.set(40, 0);
    ASSERT_TRUE(timer.due(50 * kMs));
    timer.set(40, 50 * kMs);
    EXPECT_FALSE(timer.due(50 * kMs));
    EXPECT_EQ(timer.waitMs(50 * kMs), 40);
}

}  // namespace
