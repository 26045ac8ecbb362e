/*
 * Plays the first swish sound on being enabled, provided PlayOnEnable is set.
 */
#include "progress/PopupBanner.h"

#include "extras/SoundBase.h"
#include "progress/GamePopups.h"

namespace riverpop {

void PopupBanner::onEnable() {
    if (!PlayOnEnable) return;
    if (SoundBase* sb = GamePopups::Sounds(scene())) sb->Play(sb->swish[0]);
}

}  // namespace riverpop
