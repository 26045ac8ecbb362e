/*
 * Plays the rabbit's idle clip, called directly or by the "Idle" message; other messages are
 * reported as not handled.
 */
#include "extras/RabbitAnim.h"

#include "engine/Animation.h"
#include "engine/GameObject.h"

namespace riverpop {

void RabbitAnim::Idle() {
    if (auto* anim = gameObject().getComponent<eng::Animation>()) anim->play("rabbit_idle");
}

bool RabbitAnim::receiveMessage(std::string_view name) {
    if (name == "Idle") {
        Idle();
        return true;
    }
    return false;
}

}  // namespace riverpop
