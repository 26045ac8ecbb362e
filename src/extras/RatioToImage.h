#pragma once
// One entry of a screen-fitting table: at this screen ratio (width / height) the fitted
// object has this uniform scale, this local position and (optionally) this picture.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Sprite.h"

namespace riverpop {

class RatioToImage {
  public:
    float ratio = 0;
    float lScale = 1;
    eng::Vec3 lPosition{1, 1, 1};
    std::shared_ptr<eng::Sprite> sprite;

    RatioToImage() = default;
    RatioToImage(float ratio_, float lScale_, eng::Vec3 lPosition_,
                 std::shared_ptr<eng::Sprite> sprite_)
        : ratio(ratio_), lScale(lScale_), lPosition(lPosition_), sprite(std::move(sprite_)) {}
    RatioToImage(float ratio_, std::shared_ptr<eng::Sprite> sprite_)
        : ratio(ratio_), sprite(std::move(sprite_)) {}
    RatioToImage(const RatioToImage&) = default;
    RatioToImage& operator=(const RatioToImage&) = default;

    // Same sprite, exactly the same ratio and scale, a position within the vector tolerance.
    bool IsEqual(const RatioToImage* rTI) const;
    std::string ToString() const;
};

}  // namespace riverpop
