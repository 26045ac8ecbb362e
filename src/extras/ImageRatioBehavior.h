#pragma once
// Places, scales and re-skins one scene object from a designer's table of screen ratios,
// interpolating between the two entries that bracket the screen's ratio (width / height).
// The play field's fit also sets the board metrics of GamePlay.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "extras/RatioToImage.h"

namespace eng {
class UiImage;
class SpriteRenderer;
}  // namespace eng

namespace riverpop {

class ImageAspectRatioBehavior : public eng::Component {
  public:
    std::vector<RatioToImage> ratios;
    bool updateSprites = false;
    float currRatio = 0;
    int width = 0, height = 0;
    bool debug = false;
    eng::UiImage* image = nullptr;
    eng::SpriteRenderer* spriteRenderer = nullptr;
    std::vector<RatioToImage> ratiosOld;
    bool updateSpritesOld = false;
    bool dirty = false;
    std::optional<RatioToImage> p, n, c;
    // Whether this object's scale sets the board metrics (the play field's does; a
    // background or a panel fitted to the screen must not resize the board).
    bool scalesBoardMetrics = true;

    void awake() override;
    void onEnable() override;
    // A desktop window can change its size at any time: the object is fitted again.
    void update() override;
    bool receiveMessage(std::string_view name) override;

    // The table as a scene saves it: the entries, and the same as last fitted (so that
    // the first Init measures the screen rather than take the table as edited).
    void SetTable(std::vector<RatioToImage> table);

    void Init();
    void CheckRatio();
    void SetByRatio();
    void SetSprite(const std::shared_ptr<eng::Sprite>& sprite);
    static std::optional<RatioToImage> RLerp(float ratio, const std::optional<RatioToImage>& r1,
                                             const std::optional<RatioToImage>& r2);
};

}  // namespace riverpop
