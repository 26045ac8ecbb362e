#include "extras/Bug.h"

#include <cmath>

#include "bubbles/ball.h"
#include "engine/AnimationCurve.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {
void play(const eng::Component& c, const SoundBase::Clip& clip) {
    if (SoundBase* sb = Game(c).SoundBase.Instance.get(); sb && clip) sb->Play(clip);
}
}  // namespace

eng::CircleCollider2D* Bug::collider() const {
    return gameObject().getComponent<eng::CircleCollider2D>();
}

std::vector<eng::GameObject*> Bug::FreePlaces(eng::GameObject* holder) {
    std::vector<eng::GameObject*> free;
    if (holder)
        for (auto* p : holder->children())
            if (p->childCount() == 0) free.push_back(p);
    return free;
}

// The colour and the place are chosen as the spider is made, not at its first frame: two
// spiders made in one frame (two combos raised by one shot) then never pick the same
// place, and the board builder counts the new one at once.
void Bug::awake() {
    spiders = scene().find("Spiders");
    ChangeColor(0);
    mainscript* ms = Game(*this).mainscript.Instance.get();
    int c = ms ? ms->ComboCount() : 0;
    if (c > 0 && c % 3 == 0) ChangeColor(1);
    if (c > 0 && c % 5 == 0) ChangeColor(2);
    placed_ = SelectPlace();
}

// With no free place there is no spider: it goes before its first frame, unseen.
void Bug::start() {
    if (!placed_) scene().destroy(&gameObject());
}

void Bug::ChangeColor(int i) {
    color = i;
    if (i >= 0 && static_cast<size_t>(i) < textures.size())
        if (auto* sr = gameObject().getComponent<eng::SpriteRenderer>())
            sr->sprite = textures[static_cast<size_t>(i)];
}

bool Bug::SelectPlace() {
    std::vector<eng::GameObject*> free = FreePlaces(spiders.get());
    if (free.empty()) return false;
    eng::GameObject* place =
        free[static_cast<size_t>(random().range(0, static_cast<int>(free.size())))];
    startRoutine(MoveToPlace(place));
    return true;
}

eng::Routine Bug::MoveToPlace(eng::ObjRef place) {
    eng::Ref<Bug> me = this;
    gameObject().setParent(place.get(), true);
    eng::Vec3 p0 = gameObject().localPosition();
    eng::AnimationCurve xc({{0, p0.x}, {1, 0}});
    eng::AnimationCurve yc({{0, p0.y}, {1, 0}});
    yc.addKey(0.5f, p0.y + 3);
    float start = time();
    float speed = random().range(0.4f, 0.6f);
    float t = 0;
    // The swish comes once, in the first frame past 0.8 of the hop: a window of a fixed
    // width would be met twice by a slow hop and missed by a fast one.
    bool swished = false;
    while (true) {
        t = (me->time() - start) * speed;
        me->gameObject().setLocalPosition({xc(t), yc(t), 0});
        co_await eng::endOfFrame();
        // Gone, or its place gone with it: nothing left to hop.
        if (!me || !place) co_return;
        if (t >= 1) break;
        SoundBase* sb = Game(*me).SoundBase.Instance.get();
        if (t > 0.8f && !swished && sb && !sb->swish.empty()) {
            swished = true;
            play(*me, sb->swish[0]);
        }
    }
    // Seated: from now on bubbles bounce off it and score.
    if (auto* c = me->collider()) c->setTrigger(false);
}

void Bug::onCollisionEnter(const eng::Collision& c) {
    eng::GameObject* other = c.gameObject;
    if (!other || other->name().find("ball") == std::string::npos) return;
    // A bubble scores on a spider once. Touching it again (a rebound, a roll over it, the
    // spider's own recoil coming back into it) is the same meeting; counted anew, one
    // bubble resting on a spider scored a dozen times and the recoil kept it bouncing.
    RollOff(*other);
    for (auto it = metBubbles_.begin(); it != metBubbles_.end();)
        it = *it ? it + 1 : metBubbles_.erase(it);
    for (const eng::ObjRef& met : metBubbles_)
        if (met == other) return;
    metBubbles_.push_back(other);
    GameContext& g = Game(*this);
    mainscript* ms = g.mainscript.Instance.get();
    SoundBase* sb = g.SoundBase.Instance.get();
    if (ms) {
        ms->startRoutine(ms->SoundsCounter(&mainscript::bugSounds, 0.3f));
        if (ms->bugSounds <= 4 && sb) play(*this, sb->bug);
    }
    ball* b = other->getComponent<ball>();
    int hits = 0;
    if (b) {
        b->SetHitBug1(b->HitBug1() + 1);
        hits = b->HitBug1();
    }
    eng::Vec3 pos = gameObject().position();
    if (ms) {
        int value = score * hits * (color + 1);
        ms->bugPoints += value;
        ms->PopupScore(value, pos);
    }
    // One recoil at a time: two at once pull the spider two ways.
    if (recoil_) scene().stopRoutine(recoil_);
    recoil_ = gameObject().parent() ? startRoutine(StartAnim(other->position())) : 0;
    if (color == 2) {
        if (sb && sb->combo.size() >= 6) play(*this, sb->combo[5]);
        ChangeColor(1);
        if (creatorBall* cb = g.creatorBall.Instance.get())
            if (eng::GameObject* drop =
                    cb->createBall(pos + eng::Vec3{0, 1, 0}, BallColor::random, false, 1)) {
                // Dropped from just above the spider, it would land on the spider that
                // let it go and score there; it falls through its giver instead.
                scene().physics().ignoreCollision(*drop, gameObject());
                if (auto* db = drop->getComponent<ball>()) db->StartFall();
            }
    }
}

// A bubble that comes down on the top of the spider would balance there for good (and the
// win waits for every falling bubble to be gone): one with little sideways speed is sent
// off to the side it leans to.
void Bug::RollOff(eng::GameObject& bubble) {
    auto* rb = bubble.getComponent<eng::Rigidbody2D>();
    if (!rb) return;
    eng::Vec2 v = rb->velocity();
    if (std::abs(v.x) >= kRollOffSpeed) return;
    float lean = bubble.position().x - gameObject().position().x;
    float side = lean > 0 ? 1.0f : lean < 0 ? -1.0f : (random().range(0, 2) == 0 ? -1.0f : 1.0f);
    rb->setVelocity({side * kRollOffSpeed, v.y});
}

eng::Routine Bug::StartAnim(eng::Vec3 dir) {
    eng::Ref<Bug> me = this;
    // The recoil swings about the spider's place; one sent away has none to come back to.
    if (!gameObject().parent()) co_return;
    eng::AnimationCurve squash({{0, 1}, {1, 0.8f}}), unsquash({{0, 0.8f}, {1, 1}});
    eng::AnimationCurve stretch({{0, 1}, {1, 1.2f}}), unstretch({{0, 1.2f}, {1, 1}});
    eng::Vec3 d = (gameObject().position() - dir).normalized();
    eng::Vec3 startPos = gameObject().localPosition();
    eng::Vec3 target = startPos + d * 0.5f;
    float start = time();
    float t = 0;
    do {
        t = (me->time() - start) * 25;
        me->gameObject().setLocalPosition(eng::lerpClamped(startPos, target, t));
        me->gameObject().setLocalScale({stretch(t), squash(t), 1});
        co_await eng::endOfFrame();
        if (!me || !me->gameObject().parent()) co_return;
    } while (t < 1);
    eng::Vec3 from = me->gameObject().localPosition();
    start = me->time();
    do {
        t = (me->time() - start) * 25;
        me->gameObject().setLocalPosition(eng::lerpClamped(from, eng::Vec3{}, t));
        me->gameObject().setLocalScale({unstretch(t), unsquash(t), 1});
        co_await eng::endOfFrame();
        if (!me || !me->gameObject().parent()) co_return;
    } while (t < 1);
    me->recoil_ = 0;
}

void Bug::MoveOut() {
    if (leaving) return;
    leaving = true;
    // A hop or a recoil still under way would pull it back towards its place.
    stopAllRoutines();
    recoil_ = 0;
    gameObject().setParent(nullptr, true);
    startRoutine(MoveOutCor());
}

eng::Routine Bug::MoveOutCor() {
    eng::Ref<Bug> me = this;
    if (SoundBase* sb = Game(*this).SoundBase.Instance.get()) play(*this, sb->bugDissapier);
    eng::Vec3 p = gameObject().position();
    eng::AnimationCurve yc({{0, p.y}, {1, 10}});
    yc.addKey(0.5f, p.y + 3);
    float start = time();
    float t = 0;
    while (true) {
        t = (me->time() - start) * 0.6f;
        me->gameObject().setPosition({p.x, yc(t), 0});
        co_await eng::endOfFrame();
        if (!me) co_return;
        if (t >= 1) break;
    }
    me->gameObject().setParent(nullptr, true);
    me->scene().destroy(&me->gameObject());
}

}  // namespace riverpop
