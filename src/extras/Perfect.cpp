#include "extras/Perfect.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UiElement.h"

namespace riverpop {

void Perfect::awake() { pick_ = random().stream("praise"); }

void Perfect::onEnable() {
    if (!images.empty())
        if (auto* img = gameObject().getComponent<eng::UiImage>()) {
            img->sprite =
                images[static_cast<size_t>(pick_.range(0, static_cast<int>(images.size())))];
            img->setNativeSize();
        }
    invoke("Hide", kShowSeconds);
}

// Hidden early (a popup over the level, the end of the level): the next showing gets its
// full two seconds.
void Perfect::onDisable() { cancelInvoke("Hide"); }

void Perfect::Hide() { gameObject().setActive(false); }

bool Perfect::receiveMessage(std::string_view name) {
    if (name == "Hide") {
        Hide();
        return true;
    }
    return false;
}

}  // namespace riverpop
