#pragma once
// A cell of the board, or one of the three launcher cells ("boxSecond", "boxCatapult",
// "boxFirst") that make the next bubble and feed the catapult.
#include "engine/Ref.h"

namespace riverpop {

class Grid : public eng::Component {
  public:
    eng::ObjRef busy;
    float offset = 0;
    eng::ObjRef boxFirst, boxSecond;

    eng::GameObject* Busy() const { return busy.get(); }
    void SetBusy(eng::GameObject* value);
    void BounceFrom(eng::GameObject* box);

    void awake() override;
    void update() override;
    void onTriggerStay(eng::Collider2D& other) override;

  private:
    enum class Role { Board, Catapult, Second, First };
    Role role_ = Role::Board;
};

}  // namespace riverpop
