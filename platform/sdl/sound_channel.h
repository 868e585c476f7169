// The handheld plays one sound at a time: a request either waits for nothing
// and replaces the sound that plays, or, with dropIfBusy, is given up while
// one plays. The channel holds that rule and the mixing; the audio callback
// calls mix() with the device locked against start().
#pragma once

#include <cstddef>
#include <cstdint>

struct Clip {
    const uint8_t* bytes = nullptr;  // already in the device's format
    size_t size = 0;
};

class SoundChannel {
public:
    // False when the request was given up.
    bool start(const Clip& clip, bool dropIfBusy);
    bool playing() const { return clip_.bytes && at_ < clip_.size; }

    // Fills `out` with what plays next, `silence` where nothing does.
    void mix(uint8_t* out, size_t size, uint8_t silence);

private:
    Clip clip_;
    size_t at_ = 0;
};
