#pragma once
// Hides its object three seconds after the object is shown, each time it is shown.
#include <string_view>

#include "engine/Component.h"

namespace riverpop {

class AutoDestroy : public eng::Component {
  public:
    static constexpr float kShowSeconds = 3.0f;

    void Hide();
    void onEnable() override;
    void onDisable() override;
    bool receiveMessage(std::string_view name) override;
};

}  // namespace riverpop
