#pragma once
// A spider: made on combos, coloured by the combo that made it, it hops to a free place
// under "Spiders" and sits there as a target. A falling bubble that touches it scores once, the
// spider recoils, and one of the highest colour drops a bubble. It leaves when a combo
// breaks.
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"

namespace eng {
class CircleCollider2D;
}

namespace riverpop {

class Bug : public eng::Component {
  public:
    eng::ObjRef spiders;                                 // the holder of the places
    std::vector<std::shared_ptr<eng::Sprite>> textures;  // one per colour 0, 1, 2
    int color = 0;
    int score = 25;
    // Sent away: no longer sitting in a place.
    bool leaving = false;

    void ChangeColor(int i);
    // Picks a free place at random and hops there; false when every place is taken.
    bool SelectPlace();
    void MoveOut();
    eng::Routine MoveToPlace(eng::ObjRef place);
    eng::Routine MoveOutCor();
    eng::Routine StartAnim(eng::Vec3 dir);

    // Free places under the holder, in child order.
    static std::vector<eng::GameObject*> FreePlaces(eng::GameObject* holder);

    void awake() override;
    void start() override;
    void onCollisionEnter(const eng::Collision& c) override;

    // Sideways speed a bubble leaves the spider's top with, at the least.
    static constexpr float kRollOffSpeed = 1.0f;

  private:
    eng::CircleCollider2D* collider() const;
    void RollOff(eng::GameObject& bubble);
    bool placed_ = false;
    // Bubbles that have scored on this spider.
    std::vector<eng::ObjRef> metBubbles_;
    eng::RoutineId recoil_ = 0;
};

}  // namespace riverpop
