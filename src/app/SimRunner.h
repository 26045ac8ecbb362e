#pragma once
// Plays a level headless, as fast as the machine allows, with scripted shots: the path of
// `riverpop sim`, of the scenario tests and of the built-in player.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "level/GameTypes.h"

namespace eng {
class Scene;
class Store;
class Resources;
class RecordingAudioOut;
}  // namespace eng

namespace riverpop {

class ReplayFeeder;

struct SimShot {
    bool atCell = false;
    float x = 0, y = 0;  // world point
    int row = 0, col = 0;
    // Not a throw: a press of this boost's button (given one boost in stock first), made
    // as soon as the level is playing with a bubble in the catapult.
    std::optional<BoostType> boost;
    // A press of the swap button, made as soon as the swap can run.
    bool swap = false;
    // The level paused (a menu or a shop over it) and resumed: recorded plays only, on
    // their own frames, so that the time the game stood still is given back as it was.
    bool pause = false, resume = false;
    // The game frame (since the level was loaded) this step came in when it was recorded;
    // it is made on that frame, or as soon after as the game lets it through. -1: the
    // first frame on which the board is still.
    int64_t at = -1;
};

struct SimOptions {
    int level = 1;
    uint64_t seed = 1;
    std::string dataDir;    // empty: a profile in memory only
    std::string levelsDir;  // empty: the assets' levels
    std::string assetsDir;  // empty: located next to the executable or the source tree
    std::vector<SimShot> shots;
    bool autoplay = false;
    // The autoplay's player: empty for the built-in one, else the human-like player of this
    // skill ("expert", "casual", "novice").
    std::string skill;
    int continues = 0;
    float fps = 60;
    int64_t maxFrames = 200000;
    // The moment the simulated game believes it is (seconds since the epoch); none: the
    // device's time when the run starts. The clock stands still during the run.
    std::optional<double> now;
    // The frame the pre-level picture was closed in a recorded play (-1: at once).
    int64_t startAt = -1;
    // A journal played back: its steps are given as its player made them, and its popups
    // met as the player met them, whether or not its steps carry their frames.
    bool recorded = false;
    // Where `riverpop sim --journal` writes the play's journal (empty: nowhere).
    std::string journal;
    // Shop items bought before the level starts, as a player would in the shop, by tag.
    std::vector<std::string> buys;
    // The profile's gems and rewards held, set before the game starts.
    std::optional<int> gems, rewards;
    // Short of gems at the out-of-moves offer, a reward held buys this item in the gem shop
    // the offer opens, as a player would, and the offer is taken again (empty: never).
    std::string continueItem;
};

struct SimBubble {
    int row, col;
    std::string tag;
    float x, y;
};

// One throw: where it was aimed, the cell the aiming line promised at the release and the
// cell the bubble settled in ((-1, -1): none, as for a throw that flies off or is
// swallowed).
struct SimThrow {
    float x = 0, y = 0;
    int promisedRow = -1, promisedCol = -1;
    int settledRow = -1, settledCol = -1;
    bool done = false;
};

class SimRunner {
  public:
    explicit SimRunner(SimOptions options);
    ~SimRunner();

    // Builds the scene and loads the level; false with a one-line message on failure.
    bool start(std::string* error);
    // Fires every scripted shot (or lets the built-in player play), then runs until the
    // board is idle or the frame limit is reached.
    void run() { run(options_.maxFrames); }
    // The same, with the frame limit given (a total since the start, not a count more).
    void run(int64_t frameLimit);
    std::string resultJson() const;

    // Pieces for tests and the built-in player.
    eng::Scene& scene() const { return *scene_; }
    void frame();
    bool gateOpen() const;
    bool idle() const;
    // Presses and releases the pointer at a world point, then runs a display frame.
    void fire(eng::Vec3 world);
    bool runUntil(const std::function<bool()>& done, int64_t maxFrames);
    bool levelOver() const;
    int shotsFired() const { return shots_; }
    int64_t frames() const { return frames_; }
    std::vector<SimBubble> board() const;
    const std::vector<SimThrow>& throws() const { return throws_; }
    std::vector<std::string> launcher() const;
    eng::Vec3 cellCentre(int row, int col) const;
    // Clicks the swap button ("Change") as a player would; a throw chosen in the same
    // frame waits until the bubbles have glided into place. True when the swap started.
    bool pressSwap();
    // The built-in player holds its throw (the round board is still turning); it is asked
    // again after the next game frame.
    void holdThrow() { holdPressed_ = true; }
    // Presses a boost button as a player would, with one boost of that kind put in stock
    // first. False when the press could not be made (not playing, no such button).
    bool pressBoost(BoostType boost);
    // From now on the level's popups stay open (a screenshot of one).
    void keepPopups() { keepPopups_ = true; }
    // The shop's message for each item of SimOptions::buys, in order.
    const std::vector<std::string>& buyMessages() const { return buyMessages_; }
    // Opens the shop, presses the item's button and waits for its answer; returns the
    // shop's message (empty when the scene has no shop or nothing was said). The shop is
    // closed again unless leaveOpen.
    std::string buy(const std::string& tag, bool leaveOpen = false);
    // What SimOptions::continueItem took and gave in the level.
    int rewardsUsed() const { return rewardsUsed_; }
    int gemsBought() const { return gemsBought_; }
    // The out-of-moves offer was declined for want of gems (not for want of continues).
    bool declinedForGems() const { return declinedForGems_; }
    // Moves left at the moment the level was won; -1 when it was not won.
    int movesLeftAtWin() const { return movesAtWin_; }
    // Chooses the aim of the next shot when autoplay is on.
    std::function<std::optional<eng::Vec3>(SimRunner&)> player;

  private:
    struct Script {
        std::vector<SimShot> aims;
        size_t next = 0;
        bool autoplayDone = false;
    };
    void handlePopups();
    void payContinue(eng::GameObject* offer);
    void afterGameFrame();
    void press(eng::Vec3 world);
    void followThrows();
    std::pair<int, int> rowCol(const eng::GameObject* cell) const;
    Script* script_ = nullptr;
    std::unique_ptr<ReplayFeeder> feeder_;
    std::vector<SimThrow> throws_;
    std::vector<eng::ObjRef> thrown_;  // the bubble of each throw, until it is followed up
    SimOptions options_;
    std::unique_ptr<eng::Store> store_;
    std::unique_ptr<eng::Resources> resources_;
    std::unique_ptr<eng::RecordingAudioOut> audio_;
    std::unique_ptr<eng::Scene> scene_;
    int shots_ = 0;
    int64_t frames_ = 0;
    int continuesLeft_ = 0;
    bool declined_ = false;
    bool triedBuy_ = false;
    // The offer's gem shop: a reward asked for, and the balances before the answer.
    bool askedReward_ = false, retried_ = false, declinedForGems_ = false;
    int heldBefore_ = 0, gemsBefore_ = 0, rewardsUsed_ = 0, gemsBought_ = 0;
    bool swapPressed_ = false;
    bool holdPressed_ = false;
    std::optional<eng::Vec3> pendingAim_;
    int movesAtWin_ = -1;
    std::vector<std::string> buyMessages_;
    bool pressPending_ = false;
    bool keepPopups_ = false;
};

}  // namespace riverpop
