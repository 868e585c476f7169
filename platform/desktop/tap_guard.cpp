/*
 * Keeps one deadline, askedUntilUs_, which a held tap sets and the next tap clears.
 */
#include "platform/desktop/tap_guard.h"

bool TapGuard::passes(bool playing, uint64_t nowUs)
{
    const bool second = asking(nowUs);
    askedUntilUs_ = 0;
    if (!on_ || !playing || second)
        return true;
    askedUntilUs_ = nowUs + kTapAgainUs;
    return false;
}

int TapGuard::msUntilChange(uint64_t nowUs) const
{
    if (askedUntilUs_ == 0)
        return -1;
    // Rounded up so a wait never ends early: 1 us left gives 1 ms, 1001 us give 2.
    return askedUntilUs_ <= nowUs ? 0 : static_cast<int>((askedUntilUs_ - nowUs + 999) / 1000);
}

bool TapGuard::poll(uint64_t nowUs)
{
    if (askedUntilUs_ == 0 || nowUs < askedUntilUs_)
        return false;
    askedUntilUs_ = 0;
    return true;
}
