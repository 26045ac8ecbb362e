#pragma once
// The star bar: fills with the score towards the third star's threshold.
#include "engine/Ref.h"

namespace eng {
class UiImage;
}

namespace riverpop {

class ProgressBarScript : public eng::Component {
  public:
    eng::Ref<eng::UiImage> fill;
    float value = 0;
    void UpdateDisplay(float progress);
    void awake() override;
    void onDestroy() override;
};

}  // namespace riverpop
