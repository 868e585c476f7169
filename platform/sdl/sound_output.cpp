/*
 * Opens an SDL audio device, converts the embedded clips to the format the device really has, and
 * feeds the device's callback from one sound channel. open() has to succeed before play() has any
 * effect: it fills spec_, from which convertClips() builds the buffers that play() hands to the
 * channel. The callback and play() share that channel, so play() changes it under the device lock.
 * While device_ is 0, play() and close() return at once.
 */
#include "platform/sdl/sound_output.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/sdl/player_controls.h"
#include "platform/sdl/quiet_stderr.h"

void SoundOutput::mixInto(void* self, Uint8* out, int size)
{
    SoundOutput& sound = *static_cast<SoundOutput*>(self);
    sound.controls_->mix(sound.channel_, out, size, sound.spec_);
}

bool SoundOutput::open(PlayerControls& controls)
{
    // The callback dereferences controls_, so it is set before there is a device that could call
    // back.
    controls_ = &controls;
    bool opened = false;
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            want.callback = mixInto;
            want.userdata = this;
            // SDL may settle on another rate, sample format or channel count than `want`; spec_
            // receives the real ones, and the clips are converted to those.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_ANY_CHANGE);
            opened = device_ != 0;
            if (!opened) {
                // Copied before the shutdown below, since later SDL calls can replace the error
                // text.
                why = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            why = SDL_GetError();
        }
    }
    if (!opened) {
        std::fprintf(stderr, "wobblix: no sound: %s\n", why.c_str());
        return false;
    }
    convertClips();
    controls.setAudioDevice(device_);
    return true;
}

void SoundOutput::convertClips()
{
    clipBytes_.resize(kSoundCount);
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundAsset& sound = soundAsset(i);
        clipNames_[i] = sound.name;
        SDL_AudioSpec clipFormat{};
        Uint8* bytes = nullptr;
        Uint32 size = 0;
        // The 1 has SDL close the memory stream, on failure too. A clip that does not load keeps
        // its name but gets no bytes, and play() passes over it.
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(sound.bytes, static_cast<int>(sound.size)), 1, &clipFormat, &bytes, &size))
            continue;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, clipFormat.format, clipFormat.channels, clipFormat.freq, spec_.format,
                              spec_.channels, spec_.freq) >= 0) {
            // SDL converts in place, so the buffer has to hold the largest size on the way,
            // len_mult times the source; len_cvt is what remains at the end.
            std::vector<uint8_t> work(static_cast<size_t>(size) * static_cast<size_t>(cvt.len_mult));
            std::copy(bytes, bytes + size, work.begin());
            cvt.buf = work.data();
            cvt.len = static_cast<int>(size);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                work.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : size);
                clipBytes_[i] = std::move(work);
            }
        }
        SDL_FreeWAV(bytes);
    }
}

void SoundOutput::play(const char* name, bool dropIfBusy)
{
    if (!device_)
        return;
    for (int i = 0; i < kSoundCount; ++i) {
        if (!clipNames_[i] || SDL_strcmp(clipNames_[i], name) != 0 || clipBytes_[i].empty())
            continue;
        // SDL holds this lock while the callback runs, so a clip is not swapped halfway through a
        // mix.
        SDL_LockAudioDevice(device_);
        channel_.start(Clip{clipBytes_[i].data(), clipBytes_[i].size()}, dropIfBusy);
        SDL_UnlockAudioDevice(device_);
        return;
    }
}

void SoundOutput::close()
{
    if (!device_)
        return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}
