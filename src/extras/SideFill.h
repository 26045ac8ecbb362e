#pragma once
// Scenery beside the layout that only a wide view reaches: each piece is switched on while
// any of it lies across the view's width and off otherwise, so a portrait screen never
// draws it (nor keeps a raster of it). Pieces are scene sprites (measured against the main
// camera) or interface images (against the screen). Checked every frame: a desktop window
// can change its size at any time, under a pause menu too.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace riverpop {

class SideFill : public eng::Component {
  public:
    std::vector<eng::ObjRef> pieces;
    // How far each piece reaches under its inner neighbour (in its own units): a view that
    // reaches no further than that sees none of it.
    float tuck = 0;

    SideFill() { updateWhilePaused(); }
    void start() override { Refresh(); }
    void update() override { Refresh(); }
    void Refresh();
    // Whether any of the piece, past its tuck, lies across the view's width.
    bool InView(const eng::GameObject& piece) const;
};

}  // namespace riverpop
