#pragma once
// The praise over the board when a large group pops: one of its pictures at random, at the
// picture's own size, gone again two seconds later.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace riverpop {

class Perfect : public eng::Component {
  public:
    std::vector<std::shared_ptr<eng::Sprite>> images;
    static constexpr float kShowSeconds = 2.0f;

    void Hide();
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    bool receiveMessage(std::string_view name) override;

  private:
    // Draws of its own: a praise shown or not never shifts the game's random sequence.
    eng::Random pick_;
};

}  // namespace riverpop
