#pragma once
// A short banner over the level ("LevelCleared", "OutOfMoves"): nothing to fill in; it
// only announces itself when shown.
#include "engine/Component.h"

namespace riverpop {

class PopupBanner : public eng::Component {
  public:
    bool PlayOnEnable = true;
    void onEnable() override;
};

}  // namespace riverpop
