#include "extras/OtterAnim.h"

#include "engine/Armature.h"
#include "engine/GameObject.h"

namespace riverpop {

void OtterAnim::start() {
    if (!dragon) dragon = gameObject().getComponent<eng::Armature>();
    if (dragon && !dbDelegate) {
        eng::Ref<OtterAnim> self = this;
        dbDelegate = dragon->addListener(
            "complete", [self](const std::string& type, const eng::ArmatureEvent&) {
                if (OtterAnim* o = self.get()) o->OnAnimationEventHandler(type);
            });
    }
    PlayIdle();
}

void OtterAnim::play(const char* name, int times) {
    current = name;
    if (dragon) dragon->play(name, times);
}

// A few sways, then the thrower stands still until its next throw: a level waiting for a
// throw is then a still picture that costs the window nothing to show.
void OtterAnim::PlayIdle() { play("idle", kIdleSways); }
void OtterAnim::PlayThrow() { play("throw", 1); }
void OtterAnim::PlayThrowRoop() { play("throw", 1); }
void OtterAnim::PlayWin() { play("win", 0); }
void OtterAnim::PlayFail() { play("fail", 0); }

void OtterAnim::OnAnimationEventHandler(const std::string&) {
    if (current != "idle") PlayIdle();
}

}  // namespace riverpop
