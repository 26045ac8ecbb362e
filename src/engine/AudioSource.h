#pragma once
// Plays clips for its object. One-shots overlap and never cut each other off; one assigned
// clip can be played and stopped (looping for music). The volume is shared live with what
// is already sounding, so turning it down silences those too. Plays are sent to the
// output even when muted or at volume 0, with that volume.
#include <memory>

#include "engine/AudioClip.h"
#include "engine/AudioOut.h"
#include "engine/Component.h"

namespace eng {

class AudioSource : public Component {
  public:
    AudioSource();

    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    bool mute() const { return mute_; }
    void setMute(bool mute);

    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);

    void setClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    // Starts the assigned clip from its beginning (restarting it if it plays already).
    void play();
    // Stops the assigned clip; one-shots play on.
    void stop();
    // The assigned clip is sounding: looping until stopped, or once for its duration.
    bool isPlaying() const;

    // The channel of the one-shots (the assigned clip has a twin with the same volume).
    const std::shared_ptr<AudioChannel>& channel() const { return shots_; }

    void onDisable() override;
    void onDestroy() override;

  private:
    void refreshChannels();
    bool canPlay() const;

    std::shared_ptr<AudioChannel> shots_;
    std::shared_ptr<AudioChannel> music_;
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool playing_ = false;
    bool playingLoop_ = false;
    double playEnd_ = 0;  // scene time at which a non-looping clip is over
};

}  // namespace eng
