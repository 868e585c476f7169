/*
 * Works out when the one tick falls due, from times the caller passes in.
 */
#include "platform/sdl/tick_timer.h"

#include <limits>

void TickTimer::set(uint32_t periodMs, uint64_t nowUs)
{
    periodUs_ = static_cast<uint64_t>(periodMs) * 1000;
    deadlineUs_ = nowUs + periodUs_;
}

void TickTimer::deliver(uint64_t nowUs)
{
    if (!due(nowUs))
        return;
    deadlineUs_ += periodUs_;
    // With period 40000 and deadline 100000, delivery at 105000 gives 140000; at 150000 that is
    // already past, so 190000.
    if (deadlineUs_ <= nowUs)
        deadlineUs_ = nowUs + periodUs_;
}

int TickTimer::waitMs(uint64_t nowUs) const
{
    if (!armed())
        return -1;
    if (nowUs >= deadlineUs_)
        return 0;
    const uint64_t ms = (deadlineUs_ - nowUs + 999) / 1000;
    return ms > static_cast<uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                        : static_cast<int>(ms);
}
