#pragma once
// The star bar: fills with the score towards the third star's threshold.
#include "engine/Ref.h"

namespace eng {
class UiImage;
}

namespace riverpop {

class ProgressBarScript : public eng::Component {
  private:
    int preparedFor_[3] = {-1, -1, -1};

  public:
  public:
    eng::Ref<eng::UiImage> fill;
    float value = 0;
    void UpdateDisplay(float progress);
    // Places the marks "Star1" and "Star2" at their thresholds as a share of the third
    // one, in whole percent, across the bar's width; "Star3" sits at the right end.
    void PrepareStars();
    void start() override;
    void awake() override;
    void onDestroy() override;
};

}  // namespace riverpop
