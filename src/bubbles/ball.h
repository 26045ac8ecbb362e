#pragma once
// The behaviour of every bubble: its flight after a throw, contacts, the search for a free
// cell and the snap into it, the colour-group search, the connection test, popping,
// falling, the hit ripple and the boosts.
#include <memory>
#include <vector>

#include "bubbles/ObjectList.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "level/GameTypes.h"

namespace eng {
class OverlapIndex;
class Rigidbody2D;
class BoxCollider2D;
class CircleCollider2D;
class SpriteRenderer;
}  // namespace eng

namespace riverpop {

class OtterAnim;

class ball : public eng::Component {
  public:
    std::vector<std::shared_ptr<eng::Sprite>> boosts;  // [0] colour bomb, [1] fire ball
    bool isTarget = false;
    eng::Vec2 speed{250, 250};
    eng::Vec3 target;
    eng::Vec2 worldPos;
    bool setTarget = false;
    float startTime = 0;
    eng::ObjRef mesh;
    bool findMesh = false;
    eng::Vec3 dropTarget;
    bool newBall = false;
    float mTouchOffsetX = 0, mTouchOffsetY = 0;
    float xOffset = 0, yOffset = 0;
    bool stopedBall = false;
    bool NotSorting = false;
    ObjectList fireballArray;
    std::vector<eng::ObjRef> nearBalls;
    eng::ObjRef Meshes;
    int countNEarBalls = 0;
    float bottomBorder = 0, topBorder = 0, leftBorder = 0, rightBorder = 0, gameOverBorder = 0;
    bool gameOver = false;
    bool isPaused = false;
    eng::Vec3 meshPos{-1000, -1000, -10};
    bool falling = false;
    eng::Ref<OtterAnim> otterAnim;
    int fireBallLimit = 10;
    bool fireBall = false;
    bool launched = false;
    bool animStarted = false;
    // Picked for a pop that has not reached it yet: gone before a shot could meet it.
    bool popQueued = false;
    // Where the running hit ripple will bring it back to (local position).
    bool hasRest = false;
    eng::Vec3 restLocal;
    // The throw as it was promised at the launch (the cell; none when it would not settle),
    // and the cell the landing search then took.
    eng::ObjRef promisedCell;
    eng::ObjRef settledCell;

    bool Destroyed() const { return destroyed; }
    void SetDestroyed(bool value);
    int HitBug1() const { return HitBug; }
    void SetHitBug1(int value) {
        if (value <= 2) HitBug = value;
    }

    // Flight and landing.
    void Launch(eng::Vec3 pointerWorld);
    // Whether a release of the pointer at this world point (not over the interface) would
    // throw this bubble now: the launch gate, which the aiming line follows too.
    bool WouldLaunchAt(eng::Vec3 pointerWorld) const;
    // The bubble that a release would throw: the catapult's, ready to go; none otherwise.
    static ball* InCatapult(eng::Scene& scene);
    void StopBall(bool pulltoMesh, eng::GameObject* otherBall);
    eng::Routine pullToMesh(eng::ObjRef otherBall);
    void CheckBallCrossedBorder();
    bool ClickOnGUI(eng::Vec3 mousePos) const;

    // Matching and connection.
    void checkNearestColor();
    // The neighbours within half bei, asked of the world or, for many lists at once, of an
    // index of the Ball layer that covers this bubble's circle.
    void connectNearBalls(const eng::OverlapIndex* index = nullptr);
    bool checkNearestBall(ObjectList& b);
    static bool findInArray(const ObjectList& b, const eng::GameObject* obj) {
        return b.contains(obj);
    }
    static ObjectList& addFrom(const ObjectList& b, ObjectList& b2) {
        b2.addFrom(b);
        return b2;
    }

    // Removal.
    // Static, so that it holds the popping bubble only through its handle: it runs on the
    // level controller and outlives the bubble.
    static eng::Routine DestroyCor(eng::Ref<ball> self, std::shared_ptr<ObjectList> b, float speed);
    void destroy(std::shared_ptr<ObjectList> b, float speed);
    void DestroySingle(eng::GameObject* obj, float speed = 1e-5f);
    eng::Routine explode();
    void growUp();
    void growUpDelayed();
    void growUpPlaySound();
    void StartFall();
    eng::Routine FlyToTarget();
    void SplashDestroy();
    void PushBallAFterWin();

    // Hit ripple.
    void PlayHitAnim(eng::Vec3 newBallPos, std::unordered_map<eng::ObjectId, int>& animTable);
    void PlayHitAnimCorStart(eng::Vec3 newBallPos, float force,
                             std::unordered_map<eng::ObjectId, int>& animTable);
    eng::Routine PlayHitAnimCor(eng::Vec3 newBallPos, float force,
                                std::unordered_map<eng::ObjectId, int>* animTable);

    // Boosts and special bubbles.
    void SetBoost(BoostType boostType);
    void DestroyAround();
    void DestroyLine();
    void FindLight(eng::GameObject* activatedByBall);
    // A thrown bubble that touched a black hole: popped, counted as a miss; a colour bomb
    // still goes off.
    void SwallowedBy(eng::GameObject* hole);
    // Shows the colour-boost sprite: it blasts where it stops.
    bool IsColorBomb() const;
    void CheckNearCloud();

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const eng::Collision& c) override;
    void onTriggerEnter(eng::Collider2D& other) override;
    bool receiveMessage(std::string_view name) override;

    eng::Rigidbody2D* body() const;
    eng::BoxCollider2D* box() const;
    eng::CircleCollider2D* circle() const;
    eng::SpriteRenderer* spriteRenderer() const;
    // A thrown bubble that flies off the play area without landing (a round board can
    // be missed entirely) would keep the level waiting for ever: it hands itself over as
    // a miss instead.
    static constexpr float kLostBelow = -10.0f;
    // A throw that has not landed after this long (it can bounce about the empty space of
    // a round board) is a miss as well.
    static constexpr float kLongestFlight = 8.0f;

  private:
    void contact(eng::GameObject* other);
    void popRoutine(std::shared_ptr<ObjectList> b, float speed);
    void speedControl();
    // Moves the bubble in flight along its path for one physics step.
    void fly();
    bool destroyed = false;
    int HitBug = 0;
    bool fallStarted_ = false;
};

}  // namespace riverpop
