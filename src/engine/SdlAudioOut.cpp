#include "engine/SdlAudioOut.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace eng {

SdlAudioOut::SdlAudioOut(const EngineConfig& config, const char* device) {
    const char* prefix = config.messagePrefix.c_str();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s: no sound (audio unavailable: %s)\n", prefix, SDL_GetError());
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOut::feed;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    // SDL converts format and channel count for us; the mixer follows the device's rate.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        device, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        std::fprintf(stderr, "%s: no sound (cannot open the audio device: %s)\n", prefix,
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    mixer_ = std::make_unique<AudioMixer>(have.freq);
    device_ = id;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOut::~SdlAudioOut() {
    // Closing waits for a running callback, so the mixer can go afterwards.
    if (device_) SDL_CloseAudioDevice(device_);
    mixer_.reset();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOut::feed(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOut*>(self);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (!out->mixer_ || frames <= 0) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    // SDL hands us a byte buffer laid out for AUDIO_F32SYS, suitably aligned for floats.
    out->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioOut::play(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioChannel> channel,
                       float volumeScale, bool loop) {
    if (mixer_) mixer_->play(std::move(clip), std::move(channel), volumeScale, loop);
}

void SdlAudioOut::stop(const std::shared_ptr<AudioChannel>& channel) {
    if (mixer_) mixer_->stop(channel);
}

}  // namespace eng
