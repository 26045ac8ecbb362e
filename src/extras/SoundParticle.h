#pragma once
// Two registry sounds for the scene to call, e.g. from particle or animation events.
#include "engine/Component.h"

namespace riverpop {

class SoundParticle : public eng::Component {
  public:
    void Stop();  // swish[0]
    void Hit();   // hit
    bool receiveMessage(std::string_view name) override;
};

}  // namespace riverpop
