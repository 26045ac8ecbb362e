/*
 * Drives a running level: once a frame it takes in a landed bubble, charges the move, and tests
 * the goals, the stars and the timed drops. A landing starts the clean-up routine, which waits for
 * the pops, renews the neighbour lists, drops clusters that have lost their hold, links bubbles to
 * cells again and recolours the waiting bubble. Score, colours, status and limits live in the
 * shared game context, while newBall and cleanupsRunning hold back the loss until a shot has been
 * fully settled. The neighbour lists are renewed just around places that changed since the last
 * pass, so they must be current before a cluster search.
 */
#include "level/mainscript.h"

#include <algorithm>
#include <cmath>

#include "bubbles/ColorBallScript.h"
#include "bubbles/Grid.h"
#include "bubbles/ball.h"
#include "bubbles/bouncer.h"
#include "engine/AnimationCurve.h"
#include "engine/Collider2D.h"
#include "engine/OverlapIndex.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/UiElement.h"
#include "extras/Bug.h"
#include "extras/OtterAnim.h"
#include "extras/SoundBase.h"
#include "extras/creatorButterFly.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "progress/InitScript.h"
#include "progress/ProgressBarScript.h"

namespace riverpop {

namespace {
// Stays silent when the sound base is not there or the clip is empty, so callers need not test
// either.
void play(const eng::Component& c, const std::shared_ptr<const eng::AudioClip>& clip) {
    if (auto* sounds = Game(c).SoundBase.Instance.get(); sounds && clip) sounds->Play(clip);
}
// A prefix test: rfind from position 0 can match nowhere but at the start, so "ball7" passes and
// "bigball" does not.
bool isBallName(const eng::GameObject* o) { return o->name().rfind("ball", 0) == 0; }
}  // namespace

// Looks up scene objects by name; one that is not found leaves its reference empty, which the
// methods below test for. The instance is published later, in start().
void mainscript::awake() {
    eng::Scene& s = scene();
    if (!Game(*this).InitScript.Instance) gameObject().addComponent<InitScript>();
    currentLevel = s.store().getInt("OpenLevel", 1);
    Game(*this).mainscript.StopControl = false;
    animTable.clear();
    if (eng::GameObject* c = s.find("Creator")) creator = c->getComponent<creatorBall>();
    if (eng::GameObject* canvas = s.find("otterCanvas"))
        if (eng::GameObject* otter = canvas->findChild("otter"))
            otterAnim = otter->getComponent<OtterAnim>();
    boxCatapult = s.find("boxCatapult");
    boxSecond = s.find("boxSecond");
    boxFirst = s.find("boxFirst");
    Balls = s.find("-Ball");
    TopBorder = s.find("TopBorder");
    audio = gameObject().getComponent<eng::AudioSource>();
    startRoutine(ColorCheck());
}

// Publishes this component for the others and resets the score. The status stays at BlockedGame
// until something else changes it, so update() takes no landings and ends no game before then.
void mainscript::start() {
    Game(*this).mainscript.Instance = this;
    Game(*this).mainscript.score = 0;
    if (store().getInt("noSound", 0) == 1) noSound = true;
    Game(*this).GamePlay.SetGameStatus(GameState::BlockedGame);
    // The switch outlives the level; what the scene shows follows it from the start.
    if (ElectricLiana) ElectricLiana->setActive(Game(*this).mainscript.ElectricBoost);
}

// Clears the shared pointer just when it still points here; if another mainscript has registered
// itself since, its entry stays.
void mainscript::onDestroy() {
    auto& instance = Game(*this).mainscript.Instance;
    if (instance.get() == this) instance = nullptr;
}

// The first scan runs before the loop so that the first recolouring has colours to choose from.
// After that a frame's recolouring uses the scan made at the end of the frame before.
eng::Routine mainscript::ColorCheck() {
    GetColorsInGame();
    co_await eng::endOfFrame();
    while (true) {
        SetColorsForNewBall();
        GetColorsInGame();
        co_await eng::endOfFrame();
    }
}

void mainscript::update() {
    if (audio) audio->setVolume(noSound ? 0.0f : 0.5f);

    GameState st = Game(*this).GamePlay.GameStatus();
    // A bubble that lands in another state is not lost: checkBall stays set and is handled in the
    // first frame whose status allows it.
    if (checkBall && (st == GameState::Playing || st == GameState::WaitForChicken)) {
        eng::GameObject* landed = checkBall.get();
        if (auto* b = landed->getComponent<ball>()) b->checkNearestColor();
        Game(*this).LevelData.SetLimitAmount(Game(*this).LevelData.LimitAmount() - 1);
        // Emptied at once, so one landing costs one move and starts one clean-up.
        checkBall = nullptr;
        startRoutine(destroyAloneBall());
        // Both destroy() overloads zero bounceCounter, so a count still standing here schedules a
        // fresh linking of bubbles and cells half a second from now.
        if (!arcadeMode && bounceCounter >= 1) {
            bounceCounter = 0;
            dropDownTime = time() + 0.5f;
        }
    }

    // In arcade mode a new row comes about every ten seconds of play. If this fires at 30.0, the
    // next row is due after 40.0, and the cells are linked again after 30.2, once the bubbles have
    // had time to move.
    if (arcadeMode && time() > ArcadedropDownTime &&
        Game(*this).GamePlay.GameStatus() == GameState::Playing) {
        bounceCounter = 0;
        ArcadedropDownTime = time() + 10.0f;
        dropDownTime = time() + 0.2f;
        dropDown();
    }
    // Zero means that nothing is scheduled. It is reset before the routine starts, so one deadline
    // gives one linking.
    if (dropDownTime != 0 && time() > dropDownTime) {
        dropDownTime = 0;
        startRoutine(getBallsForMesh());
    }
    // Runs after the landing code, so a move charged in this frame already counts here.
    CheckGoals();
    UpdateStars();
    if (!visitorsStarted && Game(*this).GamePlay.GameStatus() == GameState::Playing)
        StartVisitors();
}

// Wins are tested ahead of the loss, so a last move that reaches the goal still wins. A round
// board wins from WaitForChicken, the status freeChicken() sets, and the loss needs Playing, so a
// rescue under way cannot be cut short by an empty limit.
void mainscript::CheckGoals() {
    GameState st = Game(*this).GamePlay.GameStatus();
    ModeGame mode = Game(*this).LevelData.mode;
    if (mode == ModeGame::Vertical && TargetCounter >= 6 && st == GameState::Playing)
        Game(*this).GamePlay.SetGameStatus(GameState::Win);
    else if (mode == ModeGame::Rounded && TargetCounter >= 1 && st == GameState::WaitForChicken)
        Game(*this).GamePlay.SetGameStatus(GameState::Win);
    else if (mode == ModeGame::Animals && TargetCounter >= TotalTargets && st == GameState::Playing)
        Game(*this).GamePlay.SetGameStatus(GameState::Win);
    // The last shot's bubble may be popped (and its reference empty) before its clean-up
    // has dropped what the pop cut off; those falls still count for this move.
    else if (Game(*this).LevelData.LimitAmount() <= 0 && st == GameState::Playing && !newBall &&
             cleanupsRunning == 0)
        Game(*this).GamePlay.SetGameStatus(GameState::GameOver);
}

void mainscript::UpdateStars() {
    // The test for star3 above zero keeps the division valid. A score of 1500 with star3 at 3000
    // shows the bar at 0.5.
    if (Game(*this).LevelData.star3 > 0 && Game(*this).ProgressBarScript.Instance)
        Game(*this).ProgressBarScript.Instance->UpdateDisplay(
            static_cast<float>(Game(*this).mainscript.score) /
            static_cast<float>(Game(*this).LevelData.star3));
    // The three tests build on each other, so one call can climb several steps. With thresholds
    // 100, 200 and 300, a jump from 0 to 350 takes stars through 1 and 2 to 3. The value does not
    // go down here.
    if (Game(*this).mainscript.score >= Game(*this).LevelData.star1 && stars <= 0) stars = 1;
    if (Game(*this).mainscript.score >= Game(*this).LevelData.star2 && stars <= 1) stars = 2;
    if (Game(*this).mainscript.score >= Game(*this).LevelData.star3 && stars <= 2) stars = 3;
    int thresholds[3] = {Game(*this).LevelData.star1, Game(*this).LevelData.star2,
                         Game(*this).LevelData.star3};
    for (size_t i = 0; i < starsObject.size() && i < 3; ++i)
        if (starsObject[i] && Game(*this).mainscript.score >= thresholds[i])
            starsObject[i]->setActive(true);
}

// Falls back to a search by name so that it also works while creator is still empty, for instance
// before awake() has run. Gives null when there is no builder.
eng::GameObject* mainscript::createFirstBall(eng::Vec3 vector3) {
    creatorBall* c = creator.get();
    if (!c)
        if (eng::GameObject* o = scene().find("Creator")) c = o->getComponent<creatorBall>();
    return c ? c->createBall(vector3, BallColor::random, true, 1) : nullptr;
}

// Collects the distinct colours on the board under keys 0, 1, 2 and so on without gaps, which lets
// SetColorsForNewBall() draw a key at random. Children with colours 2, 5, 2 give {0: 2, 1: 5}. The
// old entries go first, so a missing container leaves the table empty.
void mainscript::GetColorsInGame() {
    Game(*this).mainscript.colorsDict.clear();
    if (!Balls) return;
    int k = 0;
    std::vector<bool> seen(10, false);
    for (auto* child : Balls->children()) {
        const std::string& tag = child->tag();
        if (tag == "chicken" || tag == "empty" || tag == "Ball") continue;
        auto color = BallColorFromName(tag);
        if (!color) continue;
        int v = static_cast<int>(*color);
        if (v < 1 || v > 6 || seen[static_cast<size_t>(v)]) continue;
        seen[static_cast<size_t>(v)] = true;
        Game(*this).mainscript.colorsDict[k++] = *color;
    }
}

// Gives the bubble in the catapult another colour when its own is no longer on the board. With no
// colours left it keeps what it has, since there is nothing to draw from.
void mainscript::SetColorsForNewBall() {
    if (!boxCatapult || Game(*this).mainscript.colorsDict.empty()) return;
    Grid* g = boxCatapult->getComponent<Grid>();
    if (!g || !g->Busy()) return;
    auto* cs = g->Busy()->getComponent<ColorBallScript>();
    if (!cs) return;
    if (g->Busy()->tag() == "Ball") return;  // a boost bubble keeps its look
    for (auto& [k, v] : Game(*this).mainscript.colorsDict)
        if (v == cs->mainColor) return;
    // Without a builder the component's general stream is used instead. The range ends at the
    // table's size because the keys run from 0 to size - 1.
    eng::Random& rnd = creator ? creator->launcherRandom() : random();
    int k = rnd.range(0, static_cast<int>(Game(*this).mainscript.colorsDict.size()));
    cs->SetColor(Game(*this).mainscript.colorsDict[k]);
}

// Swaps the bubble in the catapult with the one waiting in the second cell.
void mainscript::ChangeBoost() {
    if (!boxCatapult || !boxSecond) return;
    Grid* cat = boxCatapult->getComponent<Grid>();
    Grid* sec = boxSecond->getComponent<Grid>();
    // Inert unless both holding cells have their bubble and nothing is moving.
    if (!cat || !sec || !cat->Busy() || !sec->Busy() || Game(*this).Grid.waitForAnim) return;
    // Both bubbles are held in locals before either cell is written, so the swap below does not
    // lose one of them.
    eng::GameObject* current = cat->Busy();
    eng::GameObject* next = sec->Busy();
    auto* currentBall = current->getComponent<ball>();
    // A bubble that has been launched, or is not marked as new, no longer belongs to the launcher
    // and must not be pulled back.
    if (!currentBall || !currentBall->newBall || currentBall->launched) return;
    if (Game(*this).SoundBase.Instance && !Game(*this).SoundBase.Instance->swish.empty())
        play(*this, Game(*this).SoundBase.Instance->swish[0]);
    // Raised before the moves start, so another call returns at the test above until it is lowered
    // again.
    Game(*this).Grid.waitForAnim = true;
    currentBall->newBall = false;
    eng::Scene& s = scene();
    s.tweenMove(*next, boxCatapult->position(), 0.3f, eng::Ease::Linear, "newBall");
    s.tweenMove(*current, boxSecond->position(), 0.3f, eng::Ease::Linear);
    // The cells change owners at once, while the bubbles are still on their way; code that asks a
    // cell during the 0.3 seconds already gets the new occupant.
    sec->busy = current;
    cat->busy = next;
    if (otterAnim) otterAnim->PlayThrowRoop();
    Game(*this).Journal.Add(s, "--swap");
}

// Hides or shows the bubbles without taking them out of their cells, so the cells stay busy
// meanwhile.
void mainscript::ShowHideWaitBall(bool isb) {
    for (auto* cellRef : {&boxSecond, &boxCatapult}) {
        eng::GameObject* cell = cellRef->get();
        if (!cell) continue;
        Grid* g = cell->getComponent<Grid>();
        if (g && g->Busy()) g->Busy()->setActive(isb);
    }
}

// A count below 1 ends the combo: up to two spiders are sent off and the score factor goes back to
// 1. A higher count plays its sound and adds a spider, and from 6 on the factor is 2.
void mainscript::SetComboCount(int v) {
    _ComboCount = v;
    eng::Scene& s = scene();
    if (v < 1) {
        for (int pass = 0; pass < 2; ++pass) {
            // Gathered afresh in both passes, so that a spider the first pass took out of its
            // place is not drawn a second time.
            std::vector<Bug*> bugs;
            if (eng::GameObject* spiders = s.find("Spiders"))
                for (auto* place : spiders->children())
                    if (place->childCount() > 0)
                        if (auto* b = place->child(0)->getComponent<Bug>()) bugs.push_back(b);
            if (!bugs.empty())
                bugs[static_cast<size_t>(random().range(0, static_cast<int>(bugs.size())))]
                    ->MoveOut();
        }
        Game(*this).mainscript.doubleScore = 1;
        return;
    }
    // Six clips must be there because the index is clamped to 0 through 5: a combo of 1 plays clip
    // 0, 3 plays clip 2, and 9 still plays clip 5.
    if (Game(*this).SoundBase.Instance && Game(*this).SoundBase.Instance->combo.size() >= 6) {
        play(*this,
             Game(*this)
                 .SoundBase.Instance->combo[static_cast<size_t>(std::min(std::max(v - 1, 0), 5))]);
    }
    if (creator) creator->CreateBug(Game(*this).mainscript.lastBall, v);
    if (v >= 6) {
        if (Game(*this).SoundBase.Instance && Game(*this).SoundBase.Instance->combo.size() >= 6)
            play(*this, Game(*this).SoundBase.Instance->combo[5]);
        // The notice appears on the change to double score; a combo going from 6 to 7 does not
        // switch it on again.
        if (Game(*this).mainscript.doubleScore != 2)
            if (eng::GameObject* notice = doubleScoreNotice.get()) notice->setActive(true);
        Game(*this).mainscript.doubleScore = 2;
    }
}

// The score is added before the label is made, so a label that cannot be created costs the display
// and not the points.
void mainscript::PopupScore(int value, eng::Vec3 pos) {
    Game(*this).mainscript.score += value;
    eng::Scene& s = scene();
    eng::GameObject* label = s.instantiate(popupScore, pos);
    if (!label) return;
    if (auto* text = label->getComponentInChildren<eng::UiText>(true))
        text->text = std::to_string(value);
    if (eng::GameObject* canvas = s.find("CanvasScore")) label->setParent(canvas, true);
    // Set after the change of parent, so the label ends at unit scale whatever the new parent did
    // to it.
    label->setLocalScale({1, 1, 1});
    s.destroy(label, 1.0f);
}

// Makes a group of bubbles fall. References that have emptied since the list was made are passed
// over, as are bubbles already popped, and the chicken is checked once for the whole group.
void mainscript::destroy(const std::vector<eng::ObjRef>& b) {
    bounceCounter = 0;
    for (auto& ref : b) {
        eng::GameObject* o = ref.get();
        if (!o) continue;
        // Leaving the Ball layer takes the bubble out of the neighbour passes and cluster starts,
        // which look at that layer alone, although it is still a child of the container.
        if (isBallName(o)) o->setLayer(Layers::Destroying);
        if (auto* bc = o->getComponent<ball>(); bc && !bc->Destroyed()) bc->StartFall();
    }
    CheckFreeChicken();
}

// Pops a single bubble in place, where the list version lets bubbles fall. It does not check the
// chicken; destroyAllballs() does that itself after its loop.
void mainscript::destroy(eng::GameObject* obj) {
    if (!obj) return;
    if (isBallName(obj)) obj->setLayer(Layers::Destroying);
    bounceCounter = 0;
    // Popping it again would start a second pop animation (and a second goal marker).
    if (auto* bc = obj->getComponent<ball>(); bc && !bc->Destroyed()) {
        bc->SetDestroyed(true);
        bc->growUp();
    }
}

void mainscript::destroyAllballs() {
    if (!Balls) return;
    // Walks a copy of the child list, because popping may change the real one during the loop.
    for (auto* child : std::vector<eng::GameObject*>(Balls->children()))
        if (child->tag() != "chicken") destroy(child);
    CheckFreeChicken();
}

// Makes the lists of all bubbles on the Ball layer without looking for changes. It leaves the
// marks alone, so the next incremental pass still compares with the last pass of its own kind.
void mainscript::connectNearBallsFull() {
    nearListsRebuilt = 0;
    if (!Balls) return;
    for (auto* child : Balls->children())
        if (child->layer() == Layers::Ball)
            if (auto* b = child->getComponent<ball>()) {
                b->connectNearBalls();
                noteNearList(*b);
                ++nearListsRebuilt;
            }
}

// A list is what an overlap circle around its bubble finds, so it can change only where a
// bubble came, went or moved: within the circle's radius plus a bubble's half-diagonal of
// such a place (its old or its new position). Everything farther keeps its list.
void mainscript::connectNearBallsGlobal() {
    connectNearBallsChanged();
    // Called even when a pass had nothing to rebuild, so the listener can count on current lists
    // each time.
    if (afterNearLists) afterNearLists();
}

// Compares the bubbles with the marks of the previous pass, collects the places where something
// came, went or moved, sorts these into buckets, and renews the lists of bubbles within reach of
// one.
void mainscript::connectNearBallsChanged() {
    nearListsRebuilt = 0;
    if (!Balls) return;
    // The pass number doubles as a presence stamp. In pass 7 a mark with seen at 6 was there last
    // time, while one at 4 has been away and counts as new.
    ++nearPass_;
    nearChanged_.clear();
    nearBubbles_.clear();
    nearIdsNow_.clear();
    nearAt_.clear();
    bool fresh = nearIds_.empty();
    for (auto* child : Balls->children()) {
        if (child->layer() != Layers::Ball) continue;
        eng::ObjectId id = child->id();
        // Marks are indexed by the id's slot, which a later object may reuse; the generation tells
        // the two apart. The table grows before the reference below is taken, since growth would
        // leave it dangling.
        if (id.index >= nearMarks_.size()) nearMarks_.resize(id.index + 1);
        NearMark& m = nearMarks_[id.index];
        // The same object keeps its component while none of its components has gone: no
        // search through them, nor a visit to the component, each time.
        ball* b =
            m.generation == id.generation && m.bubble && m.removals == child->componentsRemoved()
                ? m.bubble
                : child->getComponent<ball>();
        if (!b) continue;
        // Relative to the container: a scrolled or turned board keeps its neighbourhoods.
        eng::Vec3 p = child->localPosition();
        nearBubbles_.push_back(b);
        nearIdsNow_.push_back(id);
        nearAt_.push_back(p);
        if (m.generation != id.generation || m.seen + 1 != nearPass_) {
            nearChanged_.push_back(p);
        } else if (m.pos.x != p.x || m.pos.y != p.y) {
            // Both ends of the move count: bubbles near the old place must forget this one, and
            // those near the new place must find it.
            nearChanged_.push_back(m.pos);
            nearChanged_.push_back(p);
        }
        // Written last, because the comparisons above need the previous position and pass.
        m = {p, nearPass_, id.generation, child->componentsRemoved(), b};
    }
    // Bubbles of the previous pass that the loop above did not stamp are no longer on the layer.
    // Their last known place counts as changed, so their old neighbours drop them.
    for (eng::ObjectId id : nearIds_) {
        const NearMark& m = nearMarks_[id.index];
        if (m.generation != id.generation || m.seen != nearPass_)
            nearChanged_.push_back(nearMarks_[id.index].pos);  // popped, falling or gone
    }
    // This pass's ids become the reference for the next one, and the old vector's storage is kept
    // for reuse.
    std::swap(nearIds_, nearIdsNow_);
    // Most of the board changed: every list is made again.
    if (fresh || nearChanged_.size() * 2 > nearBubbles_.size()) {
        // Room for the passes after a shot, made now rather than grown in the first of them.
        nearIdsNow_.reserve(nearIds_.size());
        nearToMake_.reserve(nearBubbles_.size());
        // With 100 bubbles, 51 changed places lead here and 50 do not. A moved bubble adds two
        // places, so 26 moved ones are enough.
        makeNearLists(nearBubbles_);
        return;
    }
    if (nearChanged_.empty()) return;
    const auto& metrics = Game(*this).GamePlay;
    // The larger side stands in for the half-diagonal, which is at most about 0.71 of it, and 0.01
    // covers rounding. Too long a reach costs a few extra rebuilds; too short a one would leave
    // stale lists. With bei at 1 and sizes 0.5 and 0.4 it is 1.01.
    float reach = metrics.bei * 0.5f + std::max(metrics.x_size, metrics.y_size) + 0.01f;
    float reach2 = reach * reach;
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const eng::Vec3& c : nearChanged_) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // The changed places in buckets a little wider than the reach: a bubble looks at the
    // 3 x 3 around its own. Places spread far apart get coarser buckets, not a huge grid.
    float cell = reach * 1.01f;
    auto span = [&](float lo, float hi) { return static_cast<double>(hi - lo) / cell + 1; };
    // Limits the grid to four buckets per change plus 64. Four changes allow 80: a span of 20 by
    // 10 is too much, and one doubling makes it 10.5 by 5.5, about 58. Wider buckets stay correct,
    // because the 3 x 3 search needs them no narrower than the reach.
    while (span(x0, x1) * span(y0, y1) > 4.0 * static_cast<double>(nearChanged_.size()) + 64)
        cell *= 2;
    const int columns = static_cast<int>((x1 - x0) / cell) + 1;
    const int rows = static_cast<int>((y1 - y0) / cell) + 1;
    // Clamping puts a bubble that lies just outside the box of changes into the edge bucket, so
    // its index stays valid and the nearby changes are still among those searched.
    auto bucketOf = [&](float v, float lo, int n) {
        return std::clamp(static_cast<int>((v - lo) / cell), 0, n - 1);
    };
    auto bucketAt = [&](const eng::Vec3& v) {
        return static_cast<size_t>(bucketOf(v.y, y0, rows) * columns + bucketOf(v.x, x0, columns));
    };
    // A counting sort with one spare entry at the end: counts go in one place late and are then
    // summed into start positions. Buckets holding 2, 0 and 1 changes give starts 0, 2, 2, 3, so
    // bucket k owns the items from start k up to start k + 1.
    nearBucketStart_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) + 1, 0);
    for (const eng::Vec3& c : nearChanged_) ++nearBucketStart_[bucketAt(c) + 1];
    for (size_t i = 1; i < nearBucketStart_.size(); ++i)
        nearBucketStart_[i] += nearBucketStart_[i - 1];
    nearBucketItems_.resize(nearChanged_.size());
    // A separate set of write positions, since filling moves them forward while the starts must
    // stay as they are for the search.
    nearBucketFill_.assign(nearBucketStart_.begin(), nearBucketStart_.end() - 1);
    for (const eng::Vec3& c : nearChanged_) nearBucketItems_[nearBucketFill_[bucketAt(c)]++] = c;
    nearToMake_.clear();
    nearToMake_.reserve(nearBubbles_.size());
    for (size_t i = 0; i < nearBubbles_.size(); ++i) {
        const eng::Vec3& p = nearAt_[i];
        // Drops bubbles outside the box of changes, widened by the reach, before any bucket is
        // visited.
        if (p.x < x0 - reach || p.x > x1 + reach || p.y < y0 - reach || p.y > y1 + reach) continue;
        const int cx = bucketOf(p.x, x0, columns), cy = bucketOf(p.y, y0, rows);
        bool near = false;
        for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, rows - 1) && !near; ++y)
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns - 1) && !near; ++x) {
                size_t k = static_cast<size_t>(y * columns + x);
                for (uint32_t j = nearBucketStart_[k]; j < nearBucketStart_[k + 1]; ++j) {
                    const eng::Vec3& c = nearBucketItems_[j];
                    float dx = p.x - c.x, dy = p.y - c.y;
                    if (dx * dx + dy * dy <= reach2) {
                        near = true;
                        break;
                    }
                }
            }
        if (near) nearToMake_.push_back(nearBubbles_[i]);
    }
    makeNearLists(nearToMake_);
}

// Gives the stored list while it can be relied on: same generation, and no component removed from
// the object since. The object pointer is followed last because a blank entry has none. Null sends
// the caller to the bubble itself.
const mainscript::NearList* mainscript::nearListOf(eng::ObjectId id) const {
    if (id.index >= nearLists_.size()) return nullptr;
    const NearList& l = nearLists_[id.index];
    return l.generation == id.generation && l.bubble && l.removals == l.object->componentsRemoved()
               ? &l
               : nullptr;
}

// Copies a bubble's fresh list into the table by id, so it has to follow connectNearBalls()
// directly. The table may grow here, which makes pointers obtained earlier from nearListOf()
// invalid.
void mainscript::noteNearList(ball& b) {
    eng::GameObject& o = b.gameObject();
    eng::ObjectId id = o.id();
    if (id.index >= nearLists_.size()) nearLists_.resize(id.index + 1);
    NearList& l = nearLists_[id.index];
    // A list too long for the fixed array is not cut short; the entry is blanked, so readers fall
    // back on the bubble's own list.
    if (b.nearBalls.size() > std::size(l.ids)) {
        l = {};
        return;
    }
    l.bubble = &b;
    l.object = &o;
    l.generation = id.generation;
    l.removals = o.componentsRemoved();
    l.count = static_cast<uint32_t>(b.nearBalls.size());
    for (size_t i = 0; i < b.nearBalls.size(); ++i) l.ids[i] = b.nearBalls[i].id();
}

// Picks the bubbles worth starting a cluster search from: on the Ball layer, not yet in
// controlArray, and with 1 to 6 neighbours. Tests by id come first, as they need no visit to the
// object.
ball* mainscript::connectionStart(eng::ObjectId id) const {
    eng::Scene& s = scene();
    if (s.layerOf(id) != Layers::Ball || controlArray.containsLive(id)) return nullptr;
    // Inside a cluster (most bubbles): passed over by the table alone, without a visit to
    // the object or its bubble (whose own list changes only with its entry).
    if (id.index < nearLists_.size()) {
        const NearList& t = nearLists_[id.index];
        if (t.generation == id.generation && t.bubble && (t.count == 0 || t.count > 6))
            return nullptr;
    }
    const NearList* l = nearListOf(id);
    eng::GameObject* o = s.get(id);
    if (o->destroyRequested()) return nullptr;
    // With no usable table entry the component is looked up, and its own list decides in the next
    // line.
    ball* b = l ? l->bubble : o->getComponent<ball>();
    if (!b || b->nearBalls.empty() || b->nearBalls.size() > 6) return nullptr;
    return b;
}

// Few bubbles get a physics query apiece; from kNearWorldQueries on, one shared index answers for
// all of them. The table entry is renewed together with the list on both paths.
void mainscript::makeNearLists(const std::vector<ball*>& bubbles) {
    nearListsRebuilt = static_cast<int>(bubbles.size());
    if (bubbles.size() < kNearWorldQueries) {
        for (ball* b : bubbles) {
            b->connectNearBalls();
            noteNearList(*b);
        }
        return;
    }
    // Many lists: one walk through the part of the physics tree that their circles reach.
    float r = Game(*this).GamePlay.bei * 0.5f;
    // Starts inside out, so the first bubble sets both corners. World positions are used here
    // because the index is built from the physics scene, unlike the change test, which compares
    // local ones.
    eng::Vec2 lower{1e30f, 1e30f}, upper{-1e30f, -1e30f};
    for (ball* b : bubbles) {
        eng::Vec2 p = b->gameObject().position().xy();
        lower = {std::min(lower.x, p.x), std::min(lower.y, p.y)};
        upper = {std::max(upper.x, p.x), std::max(upper.y, p.y)};
    }
    // Widens the box of centres by the circle's radius and a little more, so neighbours of the
    // outermost bubbles are included. Centres from -2 to 3 with a radius of 0.5 give -2.501 to
    // 3.501.
    eng::Vec2 margin{r + 1e-3f, r + 1e-3f};
    boardIndex.build(scene().physics(), Layers::bit(Layers::Ball), r, lower - margin,
                     upper + margin);
    for (ball* b : bubbles) {
        b->connectNearBalls(&boardIndex);
        noteNearList(*b);
    }
}

// Asks for Playing because freeChicken() changes the status to WaitForChicken; later pops then
// start no second rescue.
void mainscript::CheckFreeChicken() {
    if (Game(*this).LevelData.mode == ModeGame::Rounded &&
        Game(*this).GamePlay.GameStatus() == GameState::Playing)
        startRoutine(freeChicken());
}

void mainscript::CheckBallsBorderCross() {
    if (!Balls) return;
    for (auto* child : std::vector<eng::GameObject*>(Balls->children()))
        if (auto* b = child->getComponent<ball>()) b->CheckBallCrossedBorder();
}

// An empty reference or a missing bubble component counts as no shot. The clean-up waits on this
// before it drops clusters or moves the board.
bool mainscript::ShotInFlight() const {
    eng::GameObject* o = newBall2.get();
    auto* b = o ? o->getComponent<ball>() : nullptr;
    // Until it has settled in its cell: a board that turned during the landing search would
    // change which cell is the highest free one.
    return b && (b->setTarget || b->findMesh || b->stopedBall);
}

// Settles the board after a landing. The steps depend on their order: pops finish, lists are
// renewed, loose clusters fall, cells are linked, the board moves, colours are counted, and at
// last the next shot is released.
eng::Routine mainscript::destroyAloneBall() {
    ++cleanupsRunning;
    // Lowers the counter on whatever path the routine ends, including its frame being destroyed
    // while it waits. A count left standing would keep CheckGoals() from declaring the loss.
    struct Guard {
        int& n;
        ~Guard() { --n; }
    } guard{cleanupsRunning};
    eng::Scene& s = scene();
    // Forgets the bubble that has just landed, so ShotInFlight() reports a later shot and not this
    // one.
    newBall2 = nullptr;
    // Gives big groups more time: 20 prepared bubbles wait the minimum of 0.6 seconds, 50 wait a
    // full second.
    co_await eng::waitSeconds(std::max(0.6f, static_cast<float>(countOfPreparedToDestroy) / 50.0f));
    connectNearBallsGlobal();
    // connectionStart() passes over bubbles recorded here, so entries from an earlier clean-up
    // would hide possible starts.
    controlArray.clear();
    ObjectList cluster;  // one list for every start: it keeps its room
    // Walks ids instead of pointers, because the loop waits for frames during which objects can go
    // away.
    for (eng::ObjectId id : s.snapshotWithGone()) {
        if (!connectionStart(id)) continue;
        // Spreads the searches over frames, one candidate at a time; what was tested before the
        // wait is therefore tested again after it.
        co_await eng::endOfFrame();
        eng::GameObject* o = s.get(id);
        if (!o || o->layer() != Layers::Ball || controlArray.contains(o)) continue;
        ball* b = o->getComponent<ball>();
        if (!b) continue;
        cluster.clear();
        b->checkNearestBall(cluster);
        if (cluster.empty()) continue;
        while (ShotInFlight()) co_await eng::nextFrame();
        // The shot may have landed on it and hold it up now.
        cluster.clear();
        // Fetched once more by id, since the bubble may have been popped or removed while the shot
        // was flying.
        o = s.get(id);
        b = o && o->layer() == Layers::Ball ? o->getComponent<ball>() : nullptr;
        if (!b || controlArray.contains(o)) continue;
        b->checkNearestBall(cluster);
        if (!cluster.empty()) destroy(cluster.items());
    }
    while (ShotInFlight()) co_await eng::nextFrame();
    // Comes after the falls, so the cells are matched with the bubbles that remain.
    startRoutine(getBallsForMesh());
    dropingDown = false;
    if (Game(*this).LevelData.mode == ModeGame::Vertical ||
        Game(*this).LevelData.mode == ModeGame::Animals) {
        if (creator) creator->MoveLevelDown();
    } else {
        CheckBallsBorderCross();
    }
    // The frame's wait comes before the count, and the count before the recolouring, which draws
    // from it. Clearing newBall also removes one of the bars to the loss in CheckGoals().
    co_await eng::nextFrame();
    GetColorsInGame();
    newBall = nullptr;
    SetColorsForNewBall();
}

// Links cells to the bubbles lying on them by a small circle at the cell's centre, a tenth of bei
// in radius, so a bubble that merely touches the edge is not taken. A cell where nothing is found
// keeps its state.
eng::Routine mainscript::getBallsForMesh() {
    eng::Scene& s = scene();
    for (auto* cellObj : s.findWithTag("Mesh")) {
        auto* g = cellObj->getComponent<Grid>();
        if (!g) continue;
        for (auto* col :
             s.physics().overlapCircleAll(cellObj->position().xy(), Game(*this).GamePlay.bei * 0.1f,
                                          Layers::bit(Layers::Ball))) {
            eng::GameObject& o = col->gameObject();
            g->SetBusy(&o);
            if (auto* bo = o.getComponent<bouncer>()) bo->offset = g->offset;
        }
    }
    co_await eng::waitSeconds(0.2f);
}

// Tries to end a round board: it waits for the pops, goes back to Playing if a coloured bubble
// remains, and otherwise counts the target and flies the chicken out.
eng::Routine mainscript::freeChicken() {
    ++chickenRescuesRunning;
    struct Guard {
        int& n;
        ~Guard() { --n; }
    } guard{chickenRescuesRunning};
    eng::Scene& s = scene();
    // Set before the wait, so during these 1.5 seconds no second rescue starts and an empty limit
    // does not end the game.
    Game(*this).GamePlay.SetGameStatus(GameState::WaitForChicken);
    co_await eng::waitSeconds(1.5f);
    if (Game(*this).LevelData.mode != ModeGame::Rounded) {
        GetColorsInGame();
        Game(*this).GamePlay.SetGameStatus(GameState::Playing);
        co_return;
    }
    // A popped bubble stays a child, with its colour, for a second after its pop; the last
    // pop of a big group would otherwise keep the chicken in for good.
    if (Balls) {
        for (auto* child : Balls->children()) {
            if (auto* b = child->getComponent<ball>(); b && b->Destroyed()) continue;
            if (child->tag() != "Ball" && child->tag() != "chicken") {
                GetColorsInGame();
                Game(*this).GamePlay.SetGameStatus(GameState::Playing);
                co_return;
            }
        }
    }
    Game(*this).GamePlay.SetGameStatus(GameState::WaitForChicken);
    eng::ObjRef chicken = s.findFirstWithTag("chicken");
    if (!chicken) {
        // No chicken to free: a round board cleared of its colours is won, never left
        // waiting for a chicken that does not come.
        TargetCounter += 1;
        co_return;
    }
    if (auto* sr = chicken->getComponent<eng::SpriteRenderer>()) sr->setSortingLayer("UI layer");
    // Counted before the flight, so CheckGoals() can declare the win while the chicken is still
    // moving.
    TargetCounter += 1;
    eng::Vec3 p = chicken->position();
    // Over half a second x runs to 3.2 and y to 8.4; the extra key at 0.2 seconds makes the
    // chicken dip by 1 before it rises.
    eng::AnimationCurve xc({{0, p.x}, {0.5f, 3.2f}});
    eng::AnimationCurve yc({{0, p.y}, {0.5f, 8.4f}});
    yc.addKey({0.2f, p.y - 1});
    float start = s.time();
    float t = 0;
    while (t < 0.6f) {
        t = s.time() - start;
        // Looked up anew in each step, because the chicken may be destroyed between frames.
        eng::GameObject* c = chicken.get();
        if (!c) co_return;
        c->setPosition({xc.evaluate(t), yc.evaluate(t), 0});
        c->rotate(-10.0f);
        co_await eng::endOfFrame();
    }
    if (chicken) s.destroy(chicken.get());
}

// Moves the existing bubbles first and makes row 0 afterwards, so the new row is not shifted along
// with them. The ids are a snapshot, as the calls may change the scene.
void mainscript::dropDown() {
    dropingDown = true;
    eng::Scene& s = scene();
    for (eng::ObjectId id : s.snapshot())
        if (eng::GameObject* o = s.get(id); o && o->layer() == Layers::Ball)
            if (auto* b = o->getComponent<bouncer>()) b->dropDown();
    if (creator) creator->createRow(0);
}

// Does nothing while an earlier drop is unfinished; destroyAloneBall() lowers the flag. The new
// cells are added before the board starts its move of 0.5 upwards.
void mainscript::dropUp() {
    if (dropingDown) return;
    if (creator) creator->AddMesh();
    dropingDown = true;
    if (eng::GameObject* meshes = scene().find("-Meshes"))
        scene().tweenMove(*meshes, meshes->position() + eng::Vec3{0, 0.5f, 0}, 0.3f,
                          eng::Ease::Linear, "dropUpDone");
}

// Counts how many calls fall within the last given seconds. Three calls within half a second, each
// lasting that long, bring the counter to 3, and it falls by one as each expires. The member
// pointer lets one routine serve several counters.
eng::Routine mainscript::SoundsCounter(int mainscript::*counter, float seconds) {
    eng::Ref<mainscript> me = this;
    this->*counter += 1;
    co_await eng::waitSeconds(seconds);
    // The component can be gone after the wait, so the counter is reached through the reference
    // and not through this.
    if (me) me.get()->*counter -= 1;
}

// The flag goes up first, so update() calls this once and each visitor routine is started a single
// time.
void mainscript::StartVisitors() {
    visitorsStarted = true;
    startRoutine(startButterfly());
    startRoutine(startBonusLiana());
    startRoutine(startBonusScore());
}

eng::Routine mainscript::startButterfly() {
    co_await eng::waitSeconds(static_cast<float>(random().range(5, 10)));
    // Flips the sign before use, so the value handed to the spawner is the opposite of the stored
    // one.
    revertButterFly = -revertButterFly;
    if (eng::GameObject* c = scene().find("Creator"))
        if (auto* spawner = c->getComponent<creatorButterFly>())
            spawner->createButterFly(revertButterFly);
}

// Waits a random time, drawn between 30 and 120 seconds, and then places the liana once; the
// routine does not repeat.
eng::Routine mainscript::startBonusLiana() {
    co_await eng::waitSeconds(static_cast<float>(random().range(30, 120)));
    scene().instantiate(BonusLiana, BonusLianaAt);
}

eng::Routine mainscript::startBonusScore() {
    co_await eng::waitSeconds(static_cast<float>(random().range(5, 20)));
    scene().instantiate(BonusScore, BonusScoreAt);
}

// The switch itself is kept in the game context and changes even when the scene has no liana
// object to show it.
void mainscript::SwitchLianaBoost() {
    Game(*this).mainscript.ElectricBoost = !Game(*this).mainscript.ElectricBoost;
    if (ElectricLiana) ElectricLiana->setActive(Game(*this).mainscript.ElectricBoost);
}

}  // namespace riverpop
