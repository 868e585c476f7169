// A tap on the picture ends the game, as on the handheld. Where that can
// happen by accident (a touch screen, or a player who asks for it), the guard
// holds back the first tap of a game: it asks for a second one instead, and
// only a second tap within kTapAgainUs reaches the game. Out of a game every
// tap passes. Host time, in microseconds of any steady clock.
#pragma once

#include <cstdint>

class TapGuard {
public:
    static constexpr uint64_t kTapAgainUs = 2000000;

    void setOn(bool on)
    {
        on_ = on;
        askedUntilUs_ = 0;
    }
    bool on() const { return on_; }

    // For each tap on the picture; playing: a game is under way. True when
    // the tap goes to the game; false when it was held back, and the host
    // shows kTapAgainWords while asking() says so.
    bool passes(bool playing, uint64_t nowUs);

    bool asking(uint64_t nowUs) const { return askedUntilUs_ != 0 && nowUs < askedUntilUs_; }
    // Whether the words are up: from a held tap until poll takes them down.
    bool shown() const { return askedUntilUs_ != 0; }
    // How long until the asking ends, in ms rounded up; -1 when not asking.
    int msUntilChange(uint64_t nowUs) const;
    // Once the time is up: true when the asking just ended, so the host draws
    // again without the words.
    bool poll(uint64_t nowUs);

private:
    bool on_ = false;
    uint64_t askedUntilUs_ = 0;  // 0: not asking
};
