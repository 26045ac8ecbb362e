#pragma once
// The scene's screen fitting: the camera that keeps the layout's width on tall screens,
// the background that covers any view (with the land going on beside it on wide ones), the
// top bar held at the top edge, and the play field whose fit sets the board metrics.
#include "engine/Math.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace riverpop {

class ImageAspectRatioBehavior;

class ScreenFit {
  public:
    // The layout's screen ratio (1080 x 1920).
    static constexpr float kDesignRatio = 1080.0f / 1920.0f;

    static void Camera(eng::GameObject& camera);
    // "Background": the scene's picture, scaled to cover screens taller than 9:16, with
    // scenery of its own to both sides for wider ones.
    static eng::GameObject* Background(eng::Scene& s);
    // Keeps an interface object at reference height y (canvas units, from the centre) at
    // the same distance from the top edge on taller screens.
    static ImageAspectRatioBehavior* TopAnchored(eng::GameObject& o, float y);
    // The same from the bottom edge.
    static ImageAspectRatioBehavior* BottomAnchored(eng::GameObject& o, float y);
    // "PlayField": its fit is the board's scale and sets the board metrics.
    static eng::GameObject* PlayField(eng::Scene& s, float scale);
};

}  // namespace riverpop
