#pragma once
// The level controller: the bubbles waiting to be thrown, the shot in flight, the colours
// on the board, moves, score, combos, the goal counter, the after-shot clean-up and the
// board-wide operations other components call.
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "bubbles/ObjectList.h"
#include "engine/AudioSource.h"
#include "engine/OverlapIndex.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "level/GameTypes.h"

namespace riverpop {

class ball;
class creatorBall;
class OtterAnim;

class mainscript : public eng::Component {
  public:
    int currentLevel = 1;
    eng::ObjRef boxCatapult, boxSecond, boxFirst;
    eng::ObjRef newBall, newBall2, checkBall;
    bool noSound = false;
    eng::Ref<OtterAnim> otterAnim;
    eng::Ref<creatorBall> creator;
    std::unordered_map<eng::ObjectId, int> animTable;
    eng::ObjRef Balls;  // "-Ball"

    // Scoring and clean-up.
    int TargetCounter = 0;
    int TotalTargets = 0;
    int stars = 0;
    std::vector<eng::ObjRef> starsObject;
    std::string popupScore = "PopupScore";
    int bounceCounter = 0;
    int countOfPreparedToDestroy = 0;
    ObjectList controlArray;
    int arraycounter = 0;
    // Each settled bubble's neighbour list as the connection test reads it, by object
    // slot: a test takes hundreds of steps per shot, and the table spares a visit to the
    // bubble, its components and its list at each of them.
    struct NearList {
        ball* bubble = nullptr;
        eng::GameObject* object = nullptr;
        uint32_t generation = 0;
        uint32_t count = 0;
        uint32_t removals = 0;  // the object's components removed when it was made
        eng::ObjectId ids[8];
    };
    // The list of the live object with this id, while its ball is the one that made it.
    const NearList* nearListOf(eng::ObjectId id) const;
    // The bubble whose connection test starts at this object now, if any: a settled
    // bubble not yet found connected, with one to six neighbours (an edge of its cluster).
    ball* connectionStart(eng::ObjectId id) const;
    // Room for the connection test's steps: each bubble on the way and its next neighbour.
    struct ConnectionStep {
        ball* bubble;
        const NearList* list;  // none when the table has no list of it
        size_t next;
    };
    std::vector<ConnectionStep> connectionSteps;
    bool dropingDown = false;
    float dropDownTime = 0;
    bool arcadeMode = false;
    float ArcadedropDownTime = 0;
    eng::ObjRef ElectricLiana;
    eng::ObjRef TopBorder;
    eng::ObjRef perfect;
    // Shown when the pots' values double.
    eng::ObjRef doubleScoreNotice;
    int revertButterFly = 1;
    // The pickup templates, and where copies of them appear.
    std::string BonusLiana = "Prefabs/BonusLiana", BonusScore = "Prefabs/BonusScore";
    eng::Vec3 BonusLianaAt{0, 1.5f, -10}, BonusScoreAt{0, 0, -10};
    // The visitor starters run once, when the level first reaches Playing.
    bool visitorsStarted = false;
    bool gameOver = false;
    bool isPaused = false;
    float bottomBorder = -10, topBorder = 5, leftBorder = -3.6f, rightBorder = 3.6f,
          gameOverBorder = -2;
    // Clean-up routines still running; the board is not idle while any is.
    int cleanupsRunning = 0;
    int chickenRescuesRunning = 0;
    // Sound throttles shared by all spiders and all pots, and the points pots and spiders
    // gave (so that a score can be explained).
    int bugSounds = 0;
    int potSounds = 0;
    int potPoints = 0;
    int bugPoints = 0;

    int ComboCount() const { return _ComboCount; }
    void SetComboCount(int v);
    int TargetCounter1() const { return TargetCounter; }
    void SetTargetCounter1(int v) { TargetCounter = v; }

    eng::GameObject* createFirstBall(eng::Vec3 vector3);
    void GetColorsInGame();
    void SetColorsForNewBall();
    void ChangeBoost();
    void ShowHideWaitBall(bool isb);

    void PopupScore(int value, eng::Vec3 pos);
    void destroy(const std::vector<eng::ObjRef>& b);
    void destroy(eng::GameObject* obj);
    void destroyAllballs();
    // The neighbour lists of the settled bubbles: only those a landing, a removal or a
    // move since the last call can have changed are made again.
    void connectNearBallsGlobal();
    // A thrown bubble is on its way or still finding its cell: the board holds still under
    // it (no scroll, no turn, no drop), so that it lands where the aiming line promised.
    bool ShotInFlight() const;
    // Every list made again: what the incremental rebuild must always equal (tests hold
    // one against the other).
    void connectNearBallsFull();
    // Lists made again by the last connectNearBallsGlobal (for measuring), and a call
    // after each (tests compare the lists with a full rebuild there).
    int nearListsRebuilt = 0;
    std::function<void()> afterNearLists;
    // Room for the board searches' overlap index (the colour group, the neighbour lists).
    eng::OverlapIndex boardIndex;
    static bool findInArray(const ObjectList& b, const eng::GameObject* destObj) {
        return b.contains(destObj);
    }
    void CheckFreeChicken();
    void CheckBallsBorderCross();
    eng::Routine destroyAloneBall();
    eng::Routine getBallsForMesh();
    eng::Routine freeChicken();
    eng::Routine ColorCheck();
    void dropDown();
    void dropUp();
    void SwitchLianaBoost();
    // Raises counter at once and lowers it after the delay. Run here rather than on the
    // spider or pot that asks: a counter whose routine died with its object would never
    // come down again.
    eng::Routine SoundsCounter(int mainscript::*counter, float seconds);
    eng::Routine startButterfly();
    eng::Routine startBonusLiana();
    eng::Routine startBonusScore();
    void StartVisitors();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    eng::AudioSource* audio = nullptr;

  private:
    struct NearMark {
        eng::Vec3 pos;  // where the bubble stood in "-Ball" when its list was last looked at
        uint64_t seen = 0;
        uint32_t generation = 0;
        uint32_t removals = 0;  // the object's components removed when its bubble was found
        ball* bubble = nullptr;
    };
    std::vector<NearMark> nearMarks_;  // by object slot
    std::vector<NearList> nearLists_;  // by object slot
    std::vector<eng::ObjectId> nearIds_, nearIdsNow_;
    uint64_t nearPass_ = 0;
    std::vector<eng::Vec3> nearChanged_;
    std::vector<ball*> nearBubbles_;
    std::vector<eng::Vec3> nearAt_;  // where each of them stands
    std::vector<uint32_t> nearBucketStart_, nearBucketFill_;
    std::vector<eng::Vec3> nearBucketItems_;
    void connectNearBallsChanged();
    void makeNearLists(const std::vector<ball*>& bubbles);
    // After every list made: b is its object's ball (the one the searches find).
    void noteNearList(ball& b);
    // Fewer lists than this ask the world each; more share an overlap index.
    static constexpr size_t kNearWorldQueries = 16;
    std::vector<ball*> nearToMake_;
    void CheckGoals();
    void UpdateStars();
    int _ComboCount = 0;
};

}  // namespace riverpop
