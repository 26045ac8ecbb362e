#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace eng {

AudioSource::AudioSource()
    : shots_(std::make_shared<AudioChannel>()), music_(std::make_shared<AudioChannel>()) {}

void AudioSource::refreshChannels() {
    const float v = mute_ ? 0.0f : volume_;
    shots_->volume.store(v);
    music_->volume.store(v);
    // Only the game thread reads the names; the mixer looks at volume and stopped alone.
    if (shots_->name != gameObject().name()) {
        shots_->name = gameObject().name();
        music_->name = gameObject().name();
    }
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    refreshChannels();
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    refreshChannels();
}

bool AudioSource::canPlay() const { return !removed() && isActiveAndEnabled(); }

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !canPlay()) return;
    refreshChannels();
    if (!std::isfinite(volumeScale) || volumeScale < 0) volumeScale = 0;
    scene().audio().play(std::move(clip), shots_, volumeScale, false);
}

void AudioSource::play() {
    if (!clip_ || !canPlay()) return;
    refreshChannels();
    AudioOut& out = scene().audio();
    if (playing_) out.stop(music_);
    out.play(clip_, music_, 1.0f, loop_);
    playing_ = true;
    playingLoop_ = loop_;
    // A loop has no end: its length is not asked for (that would make a clip made later).
    playEnd_ = loop_ ? 0 : scene().timeD() + clip_->duration();
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    scene().audio().stop(music_);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    return playingLoop_ || scene().timeD() < playEnd_;
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    AudioOut& out = scene().audio();
    out.stop(shots_);
    out.stop(music_);
    playing_ = false;
    // Voices still queued for this source end as soon as the mixer sees them.
    shots_->stopped.store(true);
    music_->stopped.store(true);
}

}  // namespace eng
