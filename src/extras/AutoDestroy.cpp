#include "extras/AutoDestroy.h"

#include "engine/GameObject.h"

namespace riverpop {

void AutoDestroy::onEnable() { invoke("Hide", kShowSeconds); }

// The hide of a showing ended early is dropped, so it cannot cut the next showing short.
void AutoDestroy::onDisable() { cancelInvoke("Hide"); }

void AutoDestroy::Hide() { gameObject().setActive(false); }

bool AutoDestroy::receiveMessage(std::string_view name) {
    if (name == "Hide") {
        Hide();
        return true;
    }
    return false;
}

}  // namespace riverpop
