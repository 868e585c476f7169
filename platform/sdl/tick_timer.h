// The game's one periodic timer, kept like the handheld's window timer: a
// tick becomes pending when its time comes, at most one is ever pending (a
// late game never receives a burst), and setting the timer again starts the
// new period from that moment.
//
// Deadlines are absolute, so a tick delivered a little late does not push the
// next one back: the average period is exact. After a stall longer than a
// period the schedule starts afresh from the moment of delivery.
//
// Times are microseconds on any steady clock; the caller passes "now", which
// is how the tests drive it with a clock of their own.
#pragma once

#include <cstdint>

class TickTimer {
public:
    void set(uint32_t periodMs, uint64_t nowUs);
    bool armed() const { return periodUs_ != 0; }

    // True when a tick is pending at `nowUs`.
    bool due(uint64_t nowUs) const { return armed() && nowUs >= deadlineUs_; }
    // Takes the pending tick and schedules the next one.
    void deliver(uint64_t nowUs);
    // Milliseconds to wait for the next tick, rounded up so a wait never ends
    // early; 0 when one is pending, -1 when the timer is not set.
    int waitMs(uint64_t nowUs) const;

    uint64_t deadlineUs() const { return deadlineUs_; }

private:
    uint64_t periodUs_ = 0;
    uint64_t deadlineUs_ = 0;
};
