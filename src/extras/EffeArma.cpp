#include "extras/EffeArma.h"

#include "engine/ParticleSystem.h"
#include "engine/Scene.h"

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
    playing_ = true;
    started_ = time();
}

// A splash keeps the colours its template gave it (water, not a bubble's colour).
void EffeArma::PlayHitGround() {
    if (auto* ps = gameObject().getComponent<eng::ParticleSystem>()) ps->emit(ps->burstCount);
    playing_ = true;
    started_ = time();
}

void EffeArma::update() {
    if (!playing_) return;
    auto* ps = gameObject().getComponent<eng::ParticleSystem>();
    bool done = !ps || (!ps->isAlive() && time() - started_ > 0.05f);
    if (done || time() - started_ > 0.9f) {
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

void EffeArma::destroy() { gameObject().setParent(nullptr, true); }

}  // namespace riverpop
