#pragma once
// The thrower's animation binding: named animations of its armature, back to idle after a
// throw completes; idle sways a few times and then rests.
#include <string>

#include "engine/Ref.h"

namespace eng {
class Armature;
}

namespace riverpop {

class OtterAnim : public eng::Component {
  public:
    eng::Ref<eng::Armature> dragon;
    int dbDelegate = 0;   // the "complete" listener on dragon; 0 before it is registered
    std::string current;  // the animation last asked for
    static constexpr int kIdleSways = 3;

    void PlayIdle();
    void PlayThrow();
    void PlayThrowRoop();
    void PlayWin();
    void PlayFail();
    void OnAnimationEventHandler(const std::string& type);
    void start() override;

  private:
    void play(const char* name, int times);
};

}  // namespace riverpop
