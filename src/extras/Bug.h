#pragma once
// A spider: made on combos, it hops to a free place under "Spiders" and leaves when a
// combo breaks.
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"

namespace riverpop {

class Bug : public eng::Component {
  public:
    int color = 0;
    std::vector<std::shared_ptr<eng::Sprite>> sprites;  // one per colour
    eng::ObjRef place;

    void ChangeColor(int c);
    void MoveOut();
    void start() override;
    eng::Routine HopTo(eng::Vec3 target);
    eng::Routine Leave();
};

}  // namespace riverpop
