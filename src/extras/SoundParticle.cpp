/*
 * Plays two registry clips, by direct call or by message name, and stays silent when no registry
 * is live.
 */
#include "extras/SoundParticle.h"

#include "extras/SoundBase.h"
#include "level/GameContext.h"

namespace riverpop {

void SoundParticle::Stop() {
    if (SoundBase* sb = Game(*this).SoundBase.Instance.get(); sb && !sb->swish.empty())
        sb->Play(sb->swish[0]);
}

void SoundParticle::Hit() {
    if (SoundBase* sb = Game(*this).SoundBase.Instance.get()) sb->Play(sb->hit);
}

// True means the name was recognised, even if nothing could be played.
bool SoundParticle::receiveMessage(std::string_view name) {
    if (name == "Stop") {
        Stop();
        return true;
    }
    if (name == "Hit") {
        Hit();
        return true;
    }
    return false;
}

}  // namespace riverpop
