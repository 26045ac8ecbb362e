/*
 * Assembles the thrower as a tree of named objects and gives it four animations: idle, throw, win
 * and fail. Each part is placed relative to its parent, so moving the root carries the whole
 * figure. The animation tracks address parts by the names given at creation, so renaming a part
 * means renaming its tracks too. The armature is filled before it is handed to the OtterAnim
 * component on the same object.
 */
#include "scenes/ThrowerRig.h"

#include "engine/Armature.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/OtterAnim.h"
#include "scenes/Layout.h"

namespace riverpop {

namespace {

// Converts art pixels to scene units: 150 pixels make 1 unit, so an arm joint 48 pixels from the
// centre sits at 0.32.
constexpr float kPx = 1.0f / 150.0f;

// A null sprite gives a bare pivot without a renderer, and order is then ignored.
eng::GameObject* part(eng::Scene& s, const char* name, eng::GameObject* parent, eng::Vec3 local,
                      const char* sprite, int order) {
    eng::GameObject* o = s.createObject(name, parent);
    o->setLocalPosition(local);
    if (sprite) {
        auto* sr = o->addComponent<eng::SpriteRenderer>();
        sr->sprite = s.resources().sprite(sprite);
        sr->setSortingLayer("Default");
        sr->sortingOrder = order;
    }
    return o;
}

eng::AnimationCurve keys(std::initializer_list<eng::Keyframe> k) { return eng::AnimationCurve(k); }

}  // namespace

eng::GameObject* ThrowerRig::Build(eng::Scene& s) {
    eng::Resources& res = s.resources();
    eng::GameObject* canvas = s.createObject("otterCanvas");
    canvas->setPosition(layout::kThrower);
    eng::GameObject* otter = s.createObject("otter", canvas);

    // Pivots sit at the joints; the sprites hang off them so that turning a pivot turns
    // the part about its joint.
    eng::GameObject* tailPivot =
        part(s, "tailPivot", otter, {50 * kPx - 80 * kPx, -(62 - 6) * kPx, 0}, nullptr, 0);
    // The offsets add up: pivot (-30, -56) plus (-50, 6) puts the tail at (-80, -50) pixels from
    // the otter's origin.
    part(s, "tail", tailPivot, {-50 * kPx, 6 * kPx, 0}, "thrower_tail", 1);
    part(s, "body", otter, {0, 0, 0}, "thrower_body", 2);
    eng::GameObject* leftArm = part(s, "leftArm", otter, {-48 * kPx, 40 * kPx, 0}, nullptr, 0);
    part(s, "leftArmSprite", leftArm, {0, -38 * kPx, 0}, "thrower_arm", 3);
    eng::GameObject* neck = part(s, "neck", otter, {0, (128 - 53) * kPx, 0}, nullptr, 0);
    eng::GameObject* head = part(s, "head", neck, {0, 53 * kPx, 0}, "thrower_head", 4);
    (void)head;
    eng::GameObject* rightArm = part(s, "rightArm", otter, {48 * kPx, 40 * kPx, 0}, nullptr, 0);
    // Order 5 draws this arm over the head (4), while the left arm (3) stays behind it.
    part(s, "rightArmSprite", rightArm, {0, -38 * kPx, 0}, "thrower_arm", 5);

    auto* arm = otter->addComponent<eng::Armature>();
    auto plain = res.sprite("thrower_head");
    auto happy = res.sprite("thrower_head_happy");
    auto sad = res.sprite("thrower_head_sad");
    float neckY = (128 - 53) * kPx;

    {
        eng::ArmatureAnimation idle;
        idle.name = "idle";
        idle.duration = 2.0f;
        // The keys are full local heights, not offsets, hence neckY in each: the head bobs from
        // 0.5 to 0.52. First and last keys match, so a repeat shows no jump.
        idle.track("neck").y = keys({{0, neckY}, {1.0f, neckY + 3 * kPx}, {2.0f, neckY}});
        idle.track("tailPivot").rotation = keys({{0, -6}, {1.0f, 6}, {2.0f, -6}});
        // Flat keys still matter: win ends with the arms at 150 and -150 degrees, and these set
        // them back to 0.
        idle.track("rightArm").rotation = keys({{0, 0}, {2.0f, 0}});
        idle.track("leftArm").rotation = keys({{0, 0}, {2.0f, 0}});
        idle.track("head").swap(0, plain);
        arm->addAnimation(idle);
    }
    {
        eng::ArmatureAnimation thr;
        thr.name = "throw";
        thr.duration = 0.45f;
        // At 160 degrees the hanging arm points almost straight up; it whips down to 20 within
        // 0.15 seconds, then eases to rest.
        thr.track("rightArm").rotation = keys({{0, 160}, {0.15f, 20}, {0.45f, 0}});
        thr.track("neck").rotation = keys({{0, -4}, {0.15f, 4}, {0.45f, 0}});
        thr.track("head").swap(0, plain);
        arm->addAnimation(thr);
    }
    {
        eng::ArmatureAnimation win;
        win.name = "win";
        win.duration = 0.8f;
        win.track("rightArm").rotation = keys({{0, 150}, {0.4f, 165}, {0.8f, 150}});
        win.track("leftArm").rotation = keys({{0, -150}, {0.4f, -165}, {0.8f, -150}});
        win.track("body").y = keys({{0, 0}, {0.2f, 0.12f}, {0.4f, 0}, {0.8f, 0}});
        // The neck is a sibling of the body, not its child, so it needs the same 0.12 hop to keep
        // the head on.
        win.track("neck").y =
            keys({{0, neckY}, {0.2f, neckY + 0.12f}, {0.4f, neckY}, {0.8f, neckY}});
        win.track("head").swap(0, happy);
        arm->addAnimation(win);
    }
    {
        eng::ArmatureAnimation fail;
        fail.name = "fail";
        fail.duration = 1.6f;
        fail.track("neck").rotation = keys({{0, 6}, {0.8f, 8}, {1.6f, 6}});
        fail.track("tailPivot").rotation = keys({{0, -8}, {1.6f, -8}});
        fail.track("rightArm").rotation = keys({{0, 0}, {1.6f, 0}});
        fail.track("leftArm").rotation = keys({{0, 0}, {1.6f, 0}});
        fail.track("head").swap(0, sad);
        arm->addAnimation(fail);
    }
    auto* binding = otter->addComponent<OtterAnim>();
    binding->dragon = arm;
    return canvas;
}

}  // namespace riverpop
