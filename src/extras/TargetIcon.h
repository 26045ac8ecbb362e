#pragma once
// The goal's picture: the one for the level's mode (top row, chicken, animals).
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Sprite.h"

namespace riverpop {

class TargetIcon : public eng::Component {
  public:
    // By mode: Vertical, Rounded, Animals.
    std::vector<std::shared_ptr<eng::Sprite>> targets;
    void start() override;
};

}  // namespace riverpop
