#include "extras/EffeArma.h"

#include <algorithm>
#include <vector>

#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "level/GameContext.h"

namespace riverpop {

eng::Color EffeArma::ColorOf(BallColor color) {
    switch (color) {
        case BallColor::blue:
            return eng::Color::fromHex(0x3f7fe0);
        case BallColor::green:
            return eng::Color::fromHex(0x45cf8c);
        case BallColor::red:
            return eng::Color::fromHex(0xef4523);
        case BallColor::violet:
            return eng::Color::fromHex(0x8a48c8);
        case BallColor::yellow:
            return eng::Color::fromHex(0xffe03d);
        default:
            return eng::Color::fromHex(0xfff3d6);
    }
}

void EffeArma::SetColorFrom(BallColor color) { color_ = ColorOf(color); }

void EffeArma::PlayHitAir() {
    if (auto* ps = gameObject().getComponent<eng::ParticleSystem>()) {
        ps->startColor = color_;
        ps->endColor = {color_.r, color_.g, color_.b, 0};
        ps->emit(ps->burstCount);
    }
    begin();
}

// A splash keeps the colours its template gave it (water, not a bubble's colour).
void EffeArma::PlayHitGround() {
    if (auto* ps = gameObject().getComponent<eng::ParticleSystem>()) ps->emit(ps->burstCount);
    begin();
}

void EffeArma::begin() {
    bool again = playing_;
    playing_ = true;
    started_ = time();
    if (again) return;
    std::vector<eng::ObjRef>& live = Game(*this).EffeArma.playing;
    live.erase(std::remove_if(live.begin(), live.end(),
                              [](const eng::ObjRef& r) { return !r || r->destroyRequested(); }),
               live.end());
    live.push_back(&gameObject());
    while (live.size() > kMostPlaying) {
        if (eng::GameObject* oldest = live.front().get()) scene().destroy(oldest);
        live.erase(live.begin());
    }
}

void EffeArma::update() {
    if (!playing_) return;
    auto* ps = gameObject().getComponent<eng::ParticleSystem>();
    bool done = !ps || (!ps->isAlive() && time() - started_ > 0.05f);
    if (done || time() - started_ > kLongestPlay) {
        playing_ = false;
        OnAnimationEventHandler("complete");
    }
}

void EffeArma::OnAnimationEventHandler(const std::string&) { invoke("destroy", 0); }

bool EffeArma::receiveMessage(std::string_view name) {
    if (name == "destroy") {
        destroy();
        return true;
    }
    return false;
}

// Detached, so it no longer follows the cell it burst on, and removed: played, it shows
// nothing more, and each one left standing until its maker's timer was one more object in
// every frame (a big clear or a win's landings left dozens).
void EffeArma::destroy() {
    gameObject().setParent(nullptr, true);
    scene().destroy(&gameObject());
}

}  // namespace riverpop
