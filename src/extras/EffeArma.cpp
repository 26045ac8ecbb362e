#include "extras/EffeArma.h"

#include <algorithm>
#include <vector>

#include "engine/Armature.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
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

void EffeArma::start() { listen(); }

// Its maker plays the effect in the frame that makes it, before its first frame: the
// listener is then registered by the play itself.
void EffeArma::listen() {
    if (dbDelegate) return;
    if (!dragon) dragon = gameObject().getComponent<eng::Armature>();
    eng::Armature* arm = dragon.get();
    if (!arm) return;
    eng::Ref<EffeArma> self = this;
    dbDelegate =
        arm->addListener("complete", [self](const std::string& type, const eng::ArmatureEvent&) {
            if (EffeArma* e = self.get()) e->OnAnimationEventHandler(type);
        });
}

void EffeArma::PlayHitAir() { play("hit_air", true); }

// A splash keeps the colours its template gave it (water, not a bubble's colour).
void EffeArma::PlayHitGround() { play("hit_ground", false); }

void EffeArma::play(const char* animation, bool tinted) {
    listen();
    eng::GameObject& self = gameObject();
    if (auto* ps = self.getComponent<eng::ParticleSystem>()) {
        if (tinted) {
            ps->startColor = color_;
            ps->endColor = {color_.r, color_.g, color_.b, 0};
        }
        ps->emit(ps->burstCount);
    }
    if (tinted)
        for (eng::GameObject* part : self.children())
            if (auto* sr = part->getComponent<eng::SpriteRenderer>()) sr->color = color_;
    if (eng::Armature* arm = dragon.get()) arm->play(animation, 1);
    if (playing_) return;
    playing_ = true;
    std::vector<eng::ObjRef>& live = Game(*this).EffeArma.playing;
    live.erase(std::remove_if(live.begin(), live.end(),
                              [](const eng::ObjRef& r) { return !r || r->destroyRequested(); }),
               live.end());
    live.push_back(&self);
    while (live.size() > kMostPlaying) {
        if (eng::GameObject* oldest = live.front().get()) scene().destroy(oldest);
        live.erase(live.begin());
    }
}

// Not inside the armature's event: the effect lets go on a later update.
void EffeArma::OnAnimationEventHandler(const std::string&) {
    playing_ = false;
    invoke("destroy", 0);
}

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
