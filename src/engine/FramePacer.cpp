#include "engine/FramePacer.h"

namespace eng {

void FramePacer::reset(bool vsyncPromised) {
    selfPaced_ = !vsyncPromised;
    fastPresents_ = 0;
    presentedBefore_ = false;
}

double FramePacer::afterFrame(double now, bool presented) {
    if (!selfPaced_ && presented) {
        // Vsync promised but presents come back at once (Xvfb, some compositors, a hidden
        // window): from now on the loop keeps time itself.
        double interval = presentedBefore_ ? now - lastPresent_ : period_;
        fastPresents_ = interval < period_ * 0.5 ? fastPresents_ + 1 : 0;
        if (fastPresents_ >= kFastPresentsForSelfPacing) selfPaced_ = true;
        presentedBefore_ = true;
        lastPresent_ = now;
        if (!selfPaced_) return 0;
        deadline_ = now;
    }
    // Under vsync a frame that presented nothing has no present to wait on: it waits one
    // display period.
    if (!selfPaced_) return period_;
    deadline_ += period_;
    // After a long frame, start afresh instead of racing to catch up.
    if (deadline_ < now - period_) deadline_ = now;
    double rest = deadline_ - now;
    return rest > 0.001 ? rest : 0;
}

}  // namespace eng
