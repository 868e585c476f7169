// The game's sounds on SDL's audio device: the embedded clips, converted once
// to the device's format, played one at a time on the sound channel at the
// player's level. SDL's audio callback runs on a thread of its own and touches
// the channel alone, and only with the device locked.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/sound_channel.h"
#include "render/assets.h"

class PlayerControls;

class SoundOutput {
public:
    // Once the first frame is on screen. Without a device the game plays
    // silent; the reason is said once on stderr, and false answered.
    bool open(PlayerControls& controls);
    // Host::playSound: the clip of that name, if the device and the clip are there.
    void play(const char* name, bool dropIfBusy);
    void close();

private:
    static void mixInto(void* self, Uint8* out, int size);
    void convertClips();

    PlayerControls* controls_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    SoundChannel channel_;
    std::vector<std::vector<uint8_t>> clipBytes_;
    const char* clipNames_[kSoundCount] = {};
};
