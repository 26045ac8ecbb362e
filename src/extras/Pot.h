#pragma once
// A pot at the bottom of the play area: a falling bubble that lands in it vanishes with a
// splash and scores the pot's points, doubled while the level controller's double-score
// flag is on. Its label shows what a landing is worth now.
#include <string>

#include "engine/Ref.h"
#include "engine/UiElement.h"

namespace riverpop {

class Pot : public eng::Component {
  public:
    int score = 0;
    eng::Ref<eng::UiText> label;
    std::string splashPrefab = "Prefabs/Splash";
    // Shown over the pot while landings are doubled.
    eng::ObjRef glow;

    // What one landing is worth now.
    int Value() const;
    void PlaySplash(eng::Vec2 pos);

    void onCollisionEnter(const eng::Collision& c) override;
    void update() override;
};

}  // namespace riverpop
