/*
 * Plays one level without a window, from a set of options to a JSON result. start() must come
 * first: it builds the store, the resources and the scene that the other methods use. Input is
 * then given from the scene's frame-end hook, afterGameFrame(), which follows the throws in
 * flight, answers popups and makes at most one move from the script, the autoplay player or a
 * ReplayFeeder. run() advances frames until the input is used up and idle() finds the game at
 * rest, after which board(), launcher() and resultJson() read the outcome.
 */
#include "app/SimRunner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "app/AppConfig.h"
#include "app/LaunchGate.h"
#include "app/ReplayFeeder.h"
#include "bubbles/Grid.h"
#include "bubbles/LockLevelRounded.h"
#include "bubbles/ball.h"
#include "engine/AudioClip.h"
#include "engine/AudioOut.h"
#include "engine/Camera.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/PlayRewards.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/JsonText.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"
#include "progress/FakeClock.h"
#include "progress/InitScript.h"
#include "progress/LIFESAddCounter.h"
#include "progress/Shop.h"
#include "progress/ShopPopup.h"
#include "progress/SystemClock.h"
#include "scenes/GameScene.h"

namespace riverpop {

SimRunner::SimRunner(SimOptions options) : options_(std::move(options)) {
    continuesLeft_ = options_.continues;
}

// The scene was built with a raw pointer to the store, so it has to be taken down while the store
// still exists.
SimRunner::~SimRunner() {
    scene_.reset();
    store_.reset();
}

// The order matters: services before the scene, the game context before anything that calls
// Game(), and the profile values before the level is loaded. Returns false, with the reason in
// *error, when the level's loader left an error.
bool SimRunner::start(std::string* error) {
    // A run without a data folder keeps its profile in memory: nothing outlives it, so
    // a file would only cost a folder, a database and a sync per change.
    if (options_.dataDir.empty()) {
        store_ = eng::Store::openInMemory();
    } else {
        std::ostringstream log;
        store_ = eng::Store::open(options_.dataDir, log);
        if (!log.str().empty()) std::cerr << log.str();
    }
    resources_ = std::make_unique<eng::Resources>(
        options_.assetsDir.empty() ? eng::Resources::defaultAssetsDir() : options_.assetsDir);
    // Replaces only the folder the levels are read from; the other assets still come from the
    // assets folder.
    if (!options_.levelsDir.empty()) resources_->setFolder("Levels", options_.levelsDir);
    audio_ = std::make_unique<eng::RecordingAudioOut>();
    scene_ = std::make_unique<eng::Scene>(
        eng::SceneServices{store_.get(), resources_.get(), audio_.get(), &AppConfig()});
    // A game of its own: nothing carries over from another run.
    GameOptions game;
    // A fake clock starts at the given time, or at the current time when none was given, so a run
    // with a fixed time can be repeated.
    game.clock = std::make_shared<FakeClock>(options_.now ? *options_.now : SystemClock().Now());
    GameContext::Create(*scene_, game);
    scene_->random().setSeed(options_.seed);
    // Every play keeps its journal; the level is seeded with the run's seed at its load.
    Game(*scene_).Journal.recording = true;
    Game(*scene_).Journal.firstSeed = options_.seed;
    // Installed before the first frame, so popups in that frame are already handled. The hook
    // captures this, so the runner must stay where it is while the scene lives.
    scene_->setFrameEndHook([this](eng::Scene&) { afterGameFrame(); });
    GameScene::RegisterAll(*scene_);
    // Written to the store before loadScene, since the game scene takes its level number and
    // profile from there.
    store_->setInt("OpenLevel", options_.level);
    if (options_.gems) store_->setInt("Gems", *options_.gems);
    if (options_.rewards) store_->setInt(PlayRewards::kKey, *options_.rewards);
    scene_->loadScene("game");
    // The level needs a frame before the profile and the load error below are looked at.
    frame();
    // The time since the game was last left counts as it would in the game; the run itself
    // spends no life.
    if (InitScript* profile = Game(*scene_).InitScript.Instance.get())
        LIFESAddCounter::CatchUp(*profile);
    for (const std::string& tag : options_.buys) buyMessages_.push_back(buy(tag));
    // Tested after the frame, when the loader has had its chance to run.
    if (Game(*scene_).creatorBall.Instance &&
        !Game(*scene_).creatorBall.Instance->loadError.empty()) {
        if (error) *error = Game(*scene_).creatorBall.Instance->loadError;
        return false;
    }
    return true;
}

// One display frame: as many game frames as the display's interval owes. Scripted input
// is given at the end of a game frame, so the display rate changes nothing in the game.
void SimRunner::frame() {
    // frames_ counts these display frames, not game frames, so the frame limits and the reported
    // count depend on the fps option.
    scene_->advance(1.0 / options_.fps);
    ++frames_;
}

// Cells are stored row by row, 11 to a row: index 25 is row 2, column 3. A null cell, or one that
// is not on the board, gives -1, -1.
std::pair<int, int> SimRunner::rowCol(const eng::GameObject* cell) const {
    creatorBall* cb = Game(*scene_).creatorBall.Instance.get();
    if (!cell || !cb) return {-1, -1};
    for (size_t i = 0; i < cb->squares.size(); ++i)
        if (cb->squares[i].get() == cell)
            return {static_cast<int>(i) / 11, static_cast<int>(i) % 11};
    return {-1, -1};
}

// Each throw's promise and landing, read off its bubble before it can pop and go.
void SimRunner::followThrows() {
    // throws_ and thrown_ run in parallel: entry i of one is the record of the bubble in entry i
    // of the other.
    for (size_t i = 0; i < throws_.size(); ++i) {
        SimThrow& t = throws_[i];
        if (t.done) continue;
        eng::GameObject* o = thrown_[i].get();
        ball* b = o ? o->getComponent<ball>() : nullptr;
        if (!b) {
            // The bubble is gone, or there was none at the press; the record keeps whatever was
            // read on earlier frames.
            t.done = true;
            continue;
        }
        // A bubble still in the catapult has no promise to read yet, so it is looked at again next
        // frame.
        if (!b->launched) continue;
        std::tie(t.promisedRow, t.promisedCol) = rowCol(b->promisedCell.get());
        // While one of these flags is set the landing is not final, so only the promised cell is
        // refreshed.
        if (b->setTarget || b->findMesh || b->stopedBall) continue;
        std::tie(t.settledRow, t.settledCol) = rowCol(b->settledCell.get());
        t.done = true;
        thrown_[i] = nullptr;
    }
}

// Runs at the end of each game frame. Throws are followed first, while their bubbles can still be
// read, then popups are answered, and only then is new input considered. At most one step is made
// per call, so the game can react before the next.
void SimRunner::afterGameFrame() {
    // The press given after the previous game frame has now been read.
    pressPending_ = false;
    followThrows();
    handlePopups();
    // Taken on the first frame seen in the Win state and not touched again, so later changes to
    // the amount do not alter the figure reported.
    if (movesAtWin_ < 0 && Game(*scene_).GamePlay.GameStatus() == GameState::Win)
        movesAtWin_ = static_cast<int>(Game(*scene_).LevelData.LimitAmount());
    if (feeder_) {
        // Once the level is decided the remaining recorded steps are no longer offered.
        if (Game(*scene_).GamePlay.GameStatus() == GameState::GameOver || levelOver()) return;
        feeder_->afterFrame(*scene_);
        return;
    }
    // script_ is set only while run() is working, so frames played by start(), buy() or a caller
    // give no scripted throws.
    if (!script_) return;
    if (script_->next < script_->aims.size() || options_.autoplay) {
        bool terminal = Game(*scene_).GamePlay.GameStatus() == GameState::GameOver || levelOver();
        if (terminal) {
            // Marks everything as used up, so run() can finish although some throws were never
            // made.
            script_->next = script_->aims.size();
            script_->autoplayDone = true;
            pendingAim_.reset();
            return;
        }
        // A closed gate leaves the script untouched, and the same step is considered again after
        // the next game frame.
        if (!gateOpen()) return;
        std::optional<eng::Vec3> aim;
        // An aim held back by a swap is thrown now, without asking the player again.
        if (pendingAim_) {
            aim = pendingAim_;
            pendingAim_.reset();
        } else if (options_.autoplay) {
            if (script_->autoplayDone || !player) return;
            // The player raises these through its calls on the runner, so they have to be cleared
            // before each turn.
            swapPressed_ = holdPressed_ = false;
            aim = player(*this);
            // The player used its turn to hold off, so it is asked afresh on a later frame and any
            // aim it gave is ignored.
            if (holdPressed_) return;
            // No aim and no hold means that the player has finished.
            if (!aim) {
                script_->autoplayDone = true;
                return;
            }
            // The bubbles are still changing places, so the throw waits until the gate opens
            // again.
            if (swapPressed_) {
                pendingAim_ = aim;
                return;
            }
        } else {
            const SimShot& shot = script_->aims[script_->next];
            if (shot.boost) {
                // Pressed only while playing, as the button itself demands.
                if (Game(*scene_).GamePlay.GameStatus() != GameState::Playing) return;
                // Advanced before the press, so a boost is tried once whatever comes of it; a swap
                // below is repeated until it takes.
                ++script_->next;
                pressBoost(*shot.boost);
                return;
            }
            if (shot.swap) {
                // Made once the swap can run (both bubbles there, nothing moving).
                if (pressSwap()) ++script_->next;
                // The flag matters only to the autoplay turn above; left set, it would not
                // describe that player's own choice.
                swapPressed_ = false;
                return;
            }
            ++script_->next;
            aim = shot.atCell ? cellCentre(shot.row, shot.col) : eng::Vec3{shot.x, shot.y, 0};
        }
        // Reached by a scripted throw, a held-back aim and an autoplay aim alike, so all of them
        // are recorded in the same way.
        press(*aim);
    }
}

namespace {
// Gives null when the parent or child is missing and also when the child is hidden, so callers can
// read a non-null result as "on screen".
eng::GameObject* activeChild(eng::Scene& s, const char* parent, const char* child) {
    eng::GameObject* p = s.find(parent);
    eng::GameObject* c = p ? p->findChild(child) : nullptr;
    return c && c->activeInHierarchy() ? c : nullptr;
}
// Unlike ReplayFeeder::ClickButton this does not ask whether the button is active, so a hidden one
// is clicked too.
bool clickButton(eng::GameObject* root, const char* name) {
    if (!root) return false;
    std::vector<eng::GameObject*> stack{root};
    while (!stack.empty()) {
        eng::GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name)
            if (auto* b = o->getComponent<eng::UiButton>()) {
                b->click();
                return true;
            }
        for (auto* c : o->children()) stack.push_back(c);
    }
    return false;
}
}  // namespace

bool SimRunner::pressBoost(BoostType boost) {
    static const char* const kButtons[] = {"BoostFiveBalls", "BoostColorBall", "BoostFireBall"};
    size_t i = static_cast<size_t>(boost);
    InitScript* profile = Game(*scene_).InitScript.Instance.get();
    if (i >= std::size(kButtons) || !profile ||
        Game(*scene_).GamePlay.GameStatus() != GameState::Playing)
        return false;
    // One is added on each press, whatever is in stock, so a scripted boost never depends on the
    // profile.
    profile->AddBoost(boost, 1);
    return clickButton(scene_->find("Canvas"), kButtons[i]);
}

// Buys through the shop's own button and returns the message the shop gave, or an empty string
// when the scene has no shop. It plays frames itself when the answer is delayed, so the game moves
// on during the call.
std::string SimRunner::buy(const std::string& tag, bool leaveOpen) {
    eng::GameObject* canvas = scene_->find("Canvas");
    eng::GameObject* popup = canvas ? canvas->findChild("Shop") : nullptr;
    Shop* shop = popup ? popup->getComponent<Shop>() : nullptr;
    if (!shop) return {};
    popup->setActive(true);
    // Cleared first, so that a message from an earlier purchase cannot be returned as the answer
    // to this one.
    shop->lastMessage.clear();
    clickButton(popup, (std::string(ShopPopup::ButtonPrefix()) + tag).c_str());
    // A rewarded item is answered on a later frame.
    for (int i = 0; i < 10 && shop->waiting(); ++i) frame();
    std::string message = shop->lastMessage;
    if (!leaveOpen) shop->CloseMenu();
    return message;
}

bool SimRunner::pressSwap() {
    // The button may be clicked while the game refuses the swap; only a set waitForAnim counts as
    // a swap made.
    if (!clickButton(scene_->find("Canvas"), "Change") || !Game(*scene_).Grid.waitForAnim)
        return false;
    swapPressed_ = true;
    return true;
}

void SimRunner::handlePopups() {
    eng::Scene& s = *scene_;
    // The level's popups only: a screenshot of another scene keeps what it opened.
    if (s.sceneName() != "game" || keepPopups_) return;
    // A recorded play meets its popups as its player did (its feeder closes the picture
    // when the player did, and takes the offers the player took).
    if (feeder_) {
        // declined_ is copied from the feeder because levelOver() looks at the runner's own flag.
        feeder_->handlePopups(s);
        declined_ = declined_ || feeder_->declined();
        return;
    }
    if (eng::GameObject* pre = activeChild(s, "Canvas", "PreTutorial")) clickButton(pre, "Close");
    if (eng::GameObject* tut = activeChild(s, "Canvas", "Tutorial")) clickButton(tut, "Close");
    // triedBuy_ holds for as long as one offer stays up, so a single offer cannot use up several
    // continues. With two continues allowed, the first two offers are accepted and a third is
    // declined.
    if (eng::GameObject* offer = activeChild(s, "Canvas", "MenuPreGameOver")) {
        // Accept once per continue; when the gems do not suffice the offer stays up and is
        // declined in the next frame (or first paid from the shop it opened).
        if (continuesLeft_ > 0 && !triedBuy_) {
            --continuesLeft_;
            triedBuy_ = true;
            clickButton(offer, "BuyMoves");
        } else {
            payContinue(offer);
        }
    } else {
        // The offer has gone, so the next one begins with a clean slate.
        triedBuy_ = askedReward_ = retried_ = false;
    }
}

// Takes several frames for one offer: first it presses the reward item in the open shop, then,
// once the shop has answered, it closes the shop and tries the continue again. If the offer is
// still up after that, or there is no item or reward to use, the offer is declined. askedReward_
// and retried_ remember the stage between frames.
void SimRunner::payContinue(eng::GameObject* offer) {
    eng::Scene& s = *scene_;
    eng::GameObject* shopObj = activeChild(s, "Canvas", "Shop");
    Shop* shop = shopObj ? shopObj->getComponent<Shop>() : nullptr;
    if (triedBuy_ && shop && !options_.continueItem.empty()) {
        // The answer comes on a later frame.
        if (shop->waiting()) return;
        if (!askedReward_) {
            if (PlayRewards::Held(s.store()) > 0) {
                askedReward_ = true;
                // Kept from before the click, since the difference afterwards shows what the item
                // cost and gave.
                heldBefore_ = PlayRewards::Held(s.store());
                gemsBefore_ = Game(s).InitScript.Gems;
                clickButton(shopObj, (ShopPopup::ButtonPrefix() + options_.continueItem).c_str());
                return;
            }
        } else if (!retried_) {
            retried_ = true;
            // With 3 rewards held before and 2 now, one was used; the floor at zero keeps a count
            // that rose from being subtracted.
            rewardsUsed_ += std::max(0, heldBefore_ - PlayRewards::Held(s.store()));
            gemsBought_ += std::max(0, Game(s).InitScript.Gems - gemsBefore_);
            shop->CloseMenu();
            clickButton(offer, "BuyMoves");
            return;
        }
    }
    if (shop) shop->CloseMenu();
    clickButton(offer, "GiveUp");
    declined_ = true;
    // True only when the continue was tried and still not obtained, which separates it from an
    // offer turned down because no continues were left.
    declinedForGems_ = triedBuy_;
}

// The game state changes before the closing menu is up, so a win counts as over only when its menu
// shows. A lost level is over when its menu shows, or when the offer was declined and has left the
// screen.
bool SimRunner::levelOver() const {
    eng::Scene& s = *scene_;
    GameState st = Game(*scene_).GamePlay.GameStatus();
    if (st == GameState::Win) return activeChild(s, "Canvas", "MenuComplete") != nullptr;
    if (st == GameState::GameOver)
        return activeChild(s, "Canvas", "MenuGameOver") != nullptr ||
               (declined_ && !activeChild(s, "Canvas", "MenuPreGameOver"));
    return false;
}

bool SimRunner::gateOpen() const { return LaunchGateOpen(*scene_); }

// Says whether stopping now would leave nothing half done. levelOver() is asked before the motion
// checks and before the test for Playing, since a finished level would fail that test for good. A
// scene without a mainscript has nothing to wait for.
bool SimRunner::idle() const {
    mainscript* ms = Game(*scene_).mainscript.Instance.get();
    if (!ms) return true;
    // A press not yet read by a game frame would otherwise look like rest, because nothing has
    // moved.
    if (pressPending_) return false;
    eng::Scene& s = *scene_;
    if (levelOver()) return true;
    if (ms->newBall || ms->newBall2 || ms->checkBall || ms->cleanupsRunning > 0 ||
        ms->chickenRescuesRunning > 0)
        return false;
    if (Game(*scene_).creatorBall.Instance && Game(*scene_).creatorBall.Instance->scrolling())
        return false;
    // A round board still easing into its turn is not idle either: where it rests would
    // depend on the frame the run happens to end in.
    if (LockLevelRounded* wheel = Game(*scene_).LockLevelRounded.Instance.get())
        if (!wheel->gameObject().rotationQ().approxEquals(wheel->newRot)) return false;
    // A boost bubble waiting in the catapult carries the tag too; it is not moving.
    Grid* cat = ms->boxCatapult ? ms->boxCatapult->getComponent<Grid>() : nullptr;
    // A bubble with this tag is taken to be in motion unless it is the new, unlaunched one sitting
    // in the catapult.
    for (eng::GameObject* o : s.findWithTag("Ball")) {
        auto* b = o->getComponent<ball>();
        bool waiting = cat && cat->Busy() == o && b && b->newBall && !b->launched;
        if (!waiting) return false;
    }
    GameState st = Game(*scene_).GamePlay.GameStatus();
    if (st != GameState::Playing) return false;
    return gateOpen();
}

// Two limits apply: maxFrames for this call and the options' limit for the whole run. The last
// done() call catches a condition that came true on the final frame.
bool SimRunner::runUntil(const std::function<bool()>& done, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (frames_ >= options_.maxFrames) return false;
        frame();
    }
    return done();
}

// Queues a press and its release at one point; the next game frame reads them. Without a camera
// nothing is pressed and no throw is counted.
void SimRunner::press(eng::Vec3 world) {
    eng::Camera* cam = eng::Camera::main(*scene_);
    if (!cam) return;
    eng::Vec2 p = cam->worldToScreen(world);
    eng::Input& in = scene_->input();
    in.pointerPress(p);
    in.pointerRelease(p);
    pressPending_ = true;
    ++shots_;
    SimThrow t;
    t.x = world.x;
    t.y = world.y;
    throws_.push_back(t);
    // The bubble is noted now, while it is still in the catapult. A null entry is pushed as well,
    // to keep both lists the same length.
    thrown_.push_back(ball::InCatapult(*scene_) ? &ball::InCatapult(*scene_)->gameObject()
                                                : nullptr);
}

void SimRunner::fire(eng::Vec3 world) {
    press(world);
    frame();
}

// Falls back to a default Vec3 when the board or the cell is missing.
eng::Vec3 SimRunner::cellCentre(int row, int col) const {
    if (Game(*scene_).creatorBall.Instance)
        if (eng::GameObject* c = Game(*scene_).creatorBall.Instance->GetSquare(row, col))
            return c->position();
    return {};
}

// Plays the options' script to its end. frameLimit is compared with the frames counted since the
// runner was made, including those of start(), not with the frames of this call.
void SimRunner::run(int64_t frameLimit) {
    Script script;
    script.aims = options_.shots;
    // Points at a local, so it is valid only during this call and is cleared before returning.
    script_ = &script;
    // A recorded play: every step on its own frame.
    bool timed = options_.recorded || options_.startAt >= 0;
    // One step with a frame of its own is enough to send the whole list through the feeder, which
    // then also makes the untimed ones.
    for (const SimShot& shot : options_.shots) timed = timed || shot.at >= 0;
    if (timed && !options_.autoplay && !feeder_)
        feeder_ =
            std::make_unique<ReplayFeeder>(options_.shots, options_.startAt, options_.continues,
                                           [this](eng::Vec3 aim) { press(aim); });
    auto finished = [&] {
        // A play that ended in a pause (left from the pause menu) ends there.
        if (feeder_ && feeder_->done() && Game(*scene_).GamePlay.GameStatus() == GameState::Pause)
            return true;
        // Input being used up is only half the condition: idle() must agree as well, so the last
        // throw is played out before the run ends.
        bool scripted = options_.autoplay ? script.autoplayDone : script.next >= script.aims.size();
        if (feeder_)
            scripted = feeder_->done() || levelOver() ||
                       Game(*scene_).GamePlay.GameStatus() == GameState::GameOver;
        if (options_.autoplay &&
            (levelOver() || Game(*scene_).GamePlay.GameStatus() == GameState::GameOver))
            scripted = true;
        return scripted && idle();
    };
    while (frames_ < frameLimit && !finished()) frame();
    script_ = nullptr;
}

// Lists the bubbles on the board with their cells. The bubble's own link to its cell is used where
// it leads to a known one; otherwise the nearest cell by distance is taken.
std::vector<SimBubble> SimRunner::board() const {
    std::vector<SimBubble> out;
    mainscript* ms = Game(*scene_).mainscript.Instance.get();
    creatorBall* cb = Game(*scene_).creatorBall.Instance.get();
    if (!ms || !ms->Balls || !cb) return out;
    // Each cell's index, looked up once: a full board has 770 cells and as many bubbles.
    std::unordered_map<const eng::GameObject*, int> cellIndex;
    for (size_t i = 0; i < cb->squares.size(); ++i)
        if (eng::GameObject* c = cb->squares[i].get()) cellIndex[c] = static_cast<int>(i);
    for (auto* b : ms->Balls->children()) {
        auto* bc = b->getComponent<ball>();
        if (!bc || bc->Destroyed() || b->layer() != 9) continue;
        int index = -1;
        if (eng::GameObject* cell = bc->mesh.get())
            if (auto it = cellIndex.find(cell); it != cellIndex.end()) index = it->second;
        if (index < 0) {
            // Nearest cell when the bubble has no back link.
            float best = 1e9f;
            for (size_t i = 0; i < cb->squares.size(); ++i)
                if (eng::GameObject* c = cb->squares[i].get()) {
                    // Squared distance is enough for comparing, and saves a root per cell.
                    float d = (c->position() - b->position()).sqrLength();
                    if (d < best) {
                        best = d;
                        index = static_cast<int>(i);
                    }
                }
        }
        eng::Vec3 p = b->position();
        out.push_back({index / 11, index % 11, b->tag(), p.x, p.y});
    }
    // Sorted by row, then column, so the output does not depend on the order in which the bubbles
    // were created.
    std::sort(out.begin(), out.end(), [](const SimBubble& a, const SimBubble& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    return out;
}

// The catapult's bubble comes first and the waiting one second, with an empty string for an empty
// box. Without a mainscript the list itself is empty.
std::vector<std::string> SimRunner::launcher() const {
    std::vector<std::string> out;
    mainscript* ms = Game(*scene_).mainscript.Instance.get();
    if (!ms) return out;
    for (auto* ref : {&ms->boxCatapult, &ms->boxSecond}) {
        Grid* g = ref->get() ? (*ref)->getComponent<Grid>() : nullptr;
        out.push_back(g && g->Busy() ? g->Busy()->tag() : "");
    }
    return out;
}

std::string SimRunner::resultJson() const {
    // May be null; the figures taken from it are then written as 0, so the result keeps the same
    // keys.
    mainscript* ms = Game(*scene_).mainscript.Instance.get();
    // The ordered type prints keys in the order they are set below, so moving a line changes the
    // output.
    nlohmann::ordered_json result;
    result["level"] = options_.level;
    result["mode"] = ModeGameName(Game(*scene_).LevelData.mode);
    result["state"] = GameStateName(Game(*scene_).GamePlay.GameStatus());
    result["score"] = Game(*scene_).mainscript.score;
    // What the pots and the spiders gave, apart, so that a score can be explained.
    result["pot_points"] = ms ? ms->potPoints : 0;
    result["spider_points"] = ms ? ms->bugPoints : 0;
    result["moves_left"] = static_cast<int>(Game(*scene_).LevelData.LimitAmount());
    result["stars"] = ms ? ms->stars : 0;
    result["target_counter"] = ms ? ms->TargetCounter : 0;
    result["total_targets"] = ms ? ms->TotalTargets : 0;
    result["shots"] = shots_;
    result["frames"] = frames_;
    result["seed"] = options_.seed;
    result["moves_left_at_win"] = movesAtWin_;
    result["launcher"] = launcher();
    std::string armed;
    if (ms && ms->boxCatapult)
        if (Grid* g = ms->boxCatapult->getComponent<Grid>(); g && g->Busy())
            if (ball* b = g->Busy()->getComponent<ball>())
                armed = b->fireBall ? "fire" : b->IsColorBomb() ? "bomb" : "";
    // "fire" wins over "bomb" when a bubble is both, and the text stays empty for a plain bubble
    // or an empty catapult.
    result["armed"] = armed;
    nlohmann::ordered_json stocks = nlohmann::ordered_json::object();
    // Read from the store under the boost's name, with 0 for a boost that has no entry.
    for (BoostType boost :
         {BoostType::FiveBallsBoost, BoostType::ColorBallBoost, BoostType::FireBallBoost})
        stocks[BoostTypeName(boost)] = store_->getInt(BoostTypeName(boost), 0);
    result["boosts"] = stocks;
    result["gems"] = Game(*scene_).InitScript.Gems;
    result["lives"] = Game(*scene_).InitScript.Lifes;
    result["rewards"] = PlayRewards::Held(*store_);
    nlohmann::ordered_json bubbles = nlohmann::ordered_json::array();
    for (const SimBubble& b : board()) {
        // Three decimals: positions that differ only in float noise print the same.
        bubbles.push_back({{"row", b.row},
                           {"col", b.col},
                           {"tag", b.tag},
                           {"x", JsonText::Fixed(b.x, 3)},
                           {"y", JsonText::Fixed(b.y, 3)}});
    }
    result["board"] = bubbles;
    // A row of -1 means that no cell was read, and is written as null rather than as a cell that
    // does not exist.
    auto cell = [](int row, int col) {
        return row < 0 ? nlohmann::ordered_json()
                       : nlohmann::ordered_json{{"row", row}, {"col", col}};
    };
    nlohmann::ordered_json throws = nlohmann::ordered_json::array();
    // Kept in the order of the presses, so entry n here belongs to the nth throw counted in
    // "shots".
    for (const SimThrow& t : throws_)
        throws.push_back({{"aim", {{"x", JsonText::Fixed(t.x, 3)}, {"y", JsonText::Fixed(t.y, 3)}}},
                          {"promised", cell(t.promisedRow, t.promisedCol)},
                          {"settled", cell(t.settledRow, t.settledCol)}});
    result["throws"] = throws;
    return JsonText::Line(result);
}

}  // namespace riverpop
