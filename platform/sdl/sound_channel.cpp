/*
 * Holds one clip and its play position, which start() rewinds and mix() advances.
 */
#include "platform/sdl/sound_channel.h"

#include <algorithm>
#include <cstring>

bool SoundChannel::start(const Clip& clip, bool dropIfBusy)
{
    if (dropIfBusy && playing())
        return false;
    clip_ = clip;
    at_ = 0;
    return true;
}

void SoundChannel::mix(uint8_t* out, size_t size, uint8_t silence)
{
    size_t done = 0;
    if (playing()) {
        done = std::min(size, clip_.size - at_);
        std::memcpy(out, clip_.bytes + at_, done);
        at_ += done;
    }
    // With 300 bytes left and 512 wanted, the last 212 are silence.
    std::memset(out + done, silence, size - done);
}
