/*
 * Links a cell to the bubble it holds and moves bubbles along the launcher. While waitForAnim is
 * off, an empty "boxSecond" asks mainscript for a new bubble, and an empty "boxCatapult" takes
 * over the one "boxSecond" holds. The launcher cells then let go by themselves, once the bubble is
 * thrown or far enough away. Board cells skip all this and can be filled through SetBusy or by
 * touch.
 */
#include "bubbles/Grid.h"

#include "bubbles/ball.h"
#include "bubbles/bouncer.h"
#include "engine/Collider2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/LevelData.h"
#include "level/mainscript.h"

namespace riverpop {

void Grid::awake() {
    const std::string& n = gameObject().name();
    role_ = n == "boxCatapult" ? Role::Catapult
            : n == "boxSecond" ? Role::Second
            : n == "boxFirst"  ? Role::First
                               : Role::Board;
    // A board cell's update has nothing to do (only the launcher cells feed bubbles).
    if (role_ == Role::Board) pauseUpdates();
}

void Grid::SetBusy(eng::GameObject* value) {
    if (value) {
        // The bubble gets its link back to this cell only when NotSorting is off. A null value
        // empties the cell but leaves the old bubble's mesh as it was.
        if (auto* b = value->getComponent<ball>(); b && !b->NotSorting) {
            b->mesh = &gameObject();
            if (value->tag() == "chicken")
                if (auto* sr = value->getComponent<eng::SpriteRenderer>()) sr->sortingOrder = 100;
        }
    }
    busy = value;
}

void Grid::BounceFrom(eng::GameObject* boxObj) {
    Grid* other = boxObj ? boxObj->getComponent<Grid>() : nullptr;
    if (!other || !Busy() || !other->Busy()) return;
    eng::GameObject* mine = Busy();
    eng::GameObject* theirs = other->Busy();
    if (auto* bo = mine->getComponent<bouncer>()) bo->bounceTo(boxObj->position());
    // Both bubbles were read above, so neither is lost in the swap. The fields are written
    // directly, without the mesh link SetBusy would set.
    other->busy = mine;
    busy = theirs;
}

void Grid::update() {
    if (role_ == Role::Board) return;
    // Filling.
    if (!Busy()) {
        if (role_ == Role::Catapult && !Game(*this).Grid.waitForAnim) {
            Grid* second = boxSecond ? boxSecond->getComponent<Grid>() : nullptr;
            if (!second)
                if (eng::GameObject* o = scene().find("boxSecond"))
                    second = o->getComponent<Grid>();
            // A bubble the win flow has already thrown out while it was still gliding over
            // from "boxSecond" is not taken back: taking it again every frame restarted
            // its glide, froze it there and stalled the win flow for good.
            eng::GameObject* b = second ? second->Busy() : nullptr;
            auto* inFlight = b ? b->getComponent<ball>() : nullptr;
            if (b && !(inFlight && inFlight->setTarget)) {
                if (auto* bo = b->getComponent<bouncer>())
                    bo->bounceToCatapult(gameObject().position());
                // From here both cells hold the same bubble. "boxSecond" drops it below once it is
                // more than 0.9 away: at 0.5 it is still shared, at 1.0 it is not, and the next
                // update can ask for a new one.
                busy = b;
            }
        } else if (role_ == Role::Second && !Game(*this).Grid.waitForAnim) {
            GameState st = Game(*this).GamePlay.GameStatus();
            bool feeding =
                st == GameState::Playing || st == GameState::Win || st == GameState::WaitForChicken;
            // With no bubbles left in the limit the cell stays empty.
            if (feeding && Game(*this).LevelData.LimitAmount() > 0 &&
                Game(*this).mainscript.Instance)
                busy = Game(*this).mainscript.Instance->createFirstBall(gameObject().position());
        }
    }
    // Releasing.
    if (eng::GameObject* b = Busy(); b && !Game(*this).Grid.waitForAnim) {
        float d = eng::distance(b->position(), gameObject().position());
        if (role_ == Role::Catapult) {
            if (auto* bc = b->getComponent<ball>(); bc && bc->setTarget) busy = nullptr;
        } else if (role_ == Role::First) {
            if (d > 2.0f) busy = nullptr;
        } else if (role_ == Role::Second) {
            if (d > 0.9f) busy = nullptr;
        }
    }
}

void Grid::onTriggerStay(eng::Collider2D& other) {
    eng::GameObject& o = other.gameObject();
    // A cell that already holds a bubble ignores others touching it.
    if (o.name().find("ball") != std::string::npos && !Busy()) busy = &o;
}

}  // namespace riverpop
