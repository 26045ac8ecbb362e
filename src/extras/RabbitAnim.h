#pragma once
// A rabbit with a clip animation of its own: Idle() plays its "rabbit_idle" clip. Nothing in
// the game calls it; the scene does, from an animation event or a tap on the rabbit.
#include <string_view>

#include "engine/Component.h"

namespace riverpop {

class RabbitAnim : public eng::Component {
  public:
    void Idle();
    bool receiveMessage(std::string_view name) override;
};

}  // namespace riverpop
