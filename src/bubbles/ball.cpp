#include "bubbles/ball.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "bubbles/ColorBallScript.h"
#include "bubbles/FlightPath.h"
#include "bubbles/Grid.h"
#include "bubbles/LockLevelRounded.h"
#include "bubbles/bouncer.h"
#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/OverlapIndex.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "extras/EffeArma.h"
#include "extras/OtterAnim.h"
#include "extras/SoundBase.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/creatorBall.h"
#include "level/mainscript.h"

namespace riverpop {

namespace {
bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }
// Whether the name contains "Rainbow", as a rainbow bubble's does: asked of every bubble at
// every match, so without a library search through each name.
bool isRainbowName(const std::string& name) {
    constexpr std::string_view kRainbow = "Rainbow";
    // Most names have no capital R at all: memchr finds that out at once.
    for (size_t i = name.find('R'); i != std::string::npos; i = name.find('R', i + 1))
        if (std::string_view(name).substr(i, kRainbow.size()) == kRainbow) return true;
    return false;
}
void play(const eng::Component& c, const std::shared_ptr<const eng::AudioClip>& clip) {
    if (auto* sounds = Game(c).SoundBase.Instance.get(); sounds && clip) sounds->Play(clip);
}
ball* ballOf(eng::GameObject* o) { return o ? o->getComponent<ball>() : nullptr; }

// The box around the places in `at` that a chain of steps of at most `step` reaches from
// `from`: a superset of what a colour-group search can visit.
std::pair<eng::Vec2, eng::Vec2> reachOfGroup(const std::vector<eng::Vec2>& at, eng::Vec2 from,
                                             float step) {
    eng::Vec2 lower = from, upper = from;
    if (at.empty()) return {lower, upper};
    // Buckets of one step: a step's end lies in the 3 x 3 around its start.
    float x0 = from.x, y0 = from.y, x1 = from.x, y1 = from.y;
    for (eng::Vec2 p : at) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // A little wider than a step, so that rounding never puts a step's end two away.
    float cell = std::max({step * 1.01f, (x1 - x0) / 4000, (y1 - y0) / 4000, 1e-3f});
    const int columns = static_cast<int>((x1 - x0) / cell) + 1;
    const int rows = static_cast<int>((y1 - y0) / cell) + 1;
    auto column = [&](float x) {
        return std::clamp(static_cast<int>((x - x0) / cell), 0, columns - 1);
    };
    auto row = [&](float y) { return std::clamp(static_cast<int>((y - y0) / cell), 0, rows - 1); };
    // Each place's bucket once; the walk then reads them.
    const size_t n = at.size();
    std::vector<uint32_t> bucketOf(n),
        start(static_cast<size_t>(columns) * static_cast<size_t>(rows) + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        bucketOf[i] = static_cast<uint32_t>(row(at[i].y) * columns + column(at[i].x));
        ++start[bucketOf[i] + 1];
    }
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<uint32_t> items(n), fill(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < n; ++i) items[fill[bucketOf[i]]++] = i;
    std::vector<char> reached(n, 0);
    // Places still to step from, as their bucket's column and row and the place itself.
    struct Todo {
        int cx, cy;
        eng::Vec2 p;
    };
    std::vector<Todo> todo{{column(from.x), row(from.y), from}};
    float step2 = step * step;
    while (!todo.empty()) {
        Todo t = todo.back();
        todo.pop_back();
        for (int cy = std::max(t.cy - 1, 0); cy <= std::min(t.cy + 1, rows - 1); ++cy)
            for (int cx = std::max(t.cx - 1, 0); cx <= std::min(t.cx + 1, columns - 1); ++cx) {
                size_t k = static_cast<size_t>(cy * columns + cx);
                for (uint32_t j = start[k]; j < start[k + 1]; ++j) {
                    uint32_t i = items[j];
                    if (reached[i]) continue;
                    eng::Vec2 q = at[i];
                    float ex = q.x - t.p.x, ey = q.y - t.p.y;
                    // Generous: the search measures in three dimensions, which is never less.
                    if (ex * ex + ey * ey > step2 * 1.0001f + 1e-6f) continue;
                    reached[i] = 1;
                    todo.push_back({static_cast<int>(bucketOf[i] % static_cast<uint32_t>(columns)),
                                    static_cast<int>(bucketOf[i] / static_cast<uint32_t>(columns)),
                                    q});
                    lower = {std::min(lower.x, q.x), std::min(lower.y, q.y)};
                    upper = {std::max(upper.x, q.x), std::max(upper.y, q.y)};
                }
            }
    }
    return {lower, upper};
}
// The colour-group search from a bubble next to the shot, depth first: each step asks the
// index what lies around one member, in the physics tree's order (which decides the order
// of the pops), and goes on from each new one before the next. The steps reach bei and 1
// in turn (bei from the shot's neighbours). What a step reads of a bubble (where it is,
// whether it has the colour, its components) is read at its first meeting only: a member's
// neighbours meet most of their own neighbours again.
class GroupSearch {
  public:
    GroupSearch(const eng::OverlapIndex& index, const std::string& tag, float bei,
                ObjectList& group)
        : index_(index), tag_(tag), bei_(bei), group_(group), seen_(index.size()) {}

    // From X, a member already in the group; wide: a step of bei.
    void from(eng::GameObject& X, bool wide) {
        const eng::Vec3 xp = X.position();
        const float reach = wide ? bei_ : 1.0f;
        const size_t first = hits_.size();
        index_.overlapCircleEntries(xp.xy(), bei_, hits_,
                                    [&](uint32_t i, const eng::Collider2D& c) {
                                        const Seen& y = look(i, c);
                                        return y.sameColour && eng::distance(xp, y.pos) <= reach;
                                    });
        const size_t last = hits_.size();
        // The hits stay on the shared stack below those of the steps taken from them.
        for (size_t k = first; k < last; ++k) {
            Seen& y = seen_[hits_[k]];
            if (group_.containsLive(y.id)) continue;
            group_.add(y.object);
            bool goesOn = wide ? y.object->getComponent<ball>() != nullptr
                               : y.object->getComponent<bouncer>() != nullptr;
            if (goesOn) from(*y.object, !wide);
        }
        hits_.resize(first);
    }

  private:
    struct Seen {
        bool looked = false, sameColour = false;
        eng::Vec3 pos;
        eng::ObjectId id;
        eng::GameObject* object = nullptr;
    };
    const Seen& look(uint32_t i, const eng::Collider2D& c) {
        Seen& y = seen_[i];
        if (!y.looked) {
            eng::GameObject& Y = c.gameObject();
            y = {true, Y.tag() == tag_, Y.position(), Y.id(), &Y};
        }
        return y;
    }
    const eng::OverlapIndex& index_;
    const std::string& tag_;
    float bei_;
    ObjectList& group_;
    std::vector<Seen> seen_;  // by entry
    std::vector<uint32_t> hits_;
};

}  // namespace

eng::Rigidbody2D* ball::body() const { return gameObject().getComponent<eng::Rigidbody2D>(); }
eng::BoxCollider2D* ball::box() const { return gameObject().getComponent<eng::BoxCollider2D>(); }
eng::CircleCollider2D* ball::circle() const {
    return gameObject().getComponent<eng::CircleCollider2D>();
}
eng::SpriteRenderer* ball::spriteRenderer() const {
    return gameObject().getComponent<eng::SpriteRenderer>();
}

void ball::SetDestroyed(bool value) {
    destroyed = value;
    if (!value) return;
    if (auto* b = box()) b->setEnabled(false);
    if (auto* sr = spriteRenderer()) sr->setEnabled(false);
}

void ball::awake() {
    speed = {250, 250};
    fireballArray.clear();
    nearBalls.clear();
    fireBallLimit = 10;
}

void ball::start() {
    eng::Scene& s = scene();
    if (eng::GameObject* canvas = s.find("otterCanvas"))
        if (eng::GameObject* otter = canvas->findChild("otter"))
            otterAnim = otter->getComponent<OtterAnim>();
    meshPos = {-1000, -1000, -10};
    dropTarget = gameObject().position();
    Meshes = s.find("-Ball");
    if (mainscript* ms = Game(*this).mainscript.Instance.get()) {
        bottomBorder = ms->bottomBorder;
        topBorder = ms->topBorder;
        leftBorder = ms->leftBorder;
        rightBorder = ms->rightBorder;
        gameOverBorder = ms->gameOverBorder;
        gameOver = ms->gameOver;
        isPaused = ms->isPaused;
    }
}

bool ball::ClickOnGUI(eng::Vec3) const { return scene().pointerOverUi(); }

// ---- launch and flight -----------------------------------------------------------------

void ball::update() {
    eng::Scene& s = scene();
    mainscript* ms = Game(*this).mainscript.Instance.get();
    eng::Input& in = input();
    if (ms && in.pointerReleasedThisFrame() && !in.consumedByUi() && !ClickOnGUI({}))
        if (eng::Camera* cam = eng::Camera::main(s)) {
            eng::Vec3 p = cam->screenToWorld(in.pointerPosition());
            if (WouldLaunchAt(p)) Launch(p);
        }

    float y = gameObject().position().y;
    if ((y <= -10 || y >= 5) && fireBall && !destroyed && ms) {
        ms->CheckFreeChicken();
        setTarget = false;
        launched = false;
        DestroySingle(&gameObject());
        ms->checkBall = &gameObject();
    } else if (setTarget && !fireBall && !destroyed && ms &&
               (y <= kLostBelow || y >= 20 || time() - startTime > kLongestFlight)) {
        // Lost off the play area: counted as a miss so that play goes on.
        setTarget = false;
        SetDestroyed(true);
        gameObject().setLayer(Layers::Destroying);
        if (auto* rb = body()) rb->setVelocity({0, 0});
        ms->checkBall = &gameObject();
        s.destroy(&gameObject(), 1.0f);
    }
}

bool ball::WouldLaunchAt(eng::Vec3 p) const {
    mainscript* ms = Game(*this).mainscript.Instance.get();
    if (!ms || !enabled() || launched || setTarget || ms->newBall2 || !newBall) return false;
    GameState st = Game(*this).GamePlay.GameStatus();
    // No throw once the moves are spent: the catapult may still hold a bubble while the
    // last shot's clean-up runs, and a shot then would be a move below zero.
    bool playing = st == GameState::Playing || st == GameState::WaitForChicken;
    return playing && Game(*this).LevelData.LimitAmount() > 0 && p.y > -2.0f &&
           !Game(*this).mainscript.StopControl;
}

ball* ball::InCatapult(eng::Scene& scene) {
    mainscript* ms = Game(scene).mainscript.Instance.get();
    eng::GameObject* cell = ms ? ms->boxCatapult.get() : nullptr;
    Grid* g = cell ? cell->getComponent<Grid>() : nullptr;
    eng::GameObject* o = g ? g->Busy() : nullptr;
    return o && o->activeInHierarchy() ? o->getComponent<ball>() : nullptr;
}

void ball::Launch(eng::Vec3 pointerWorld) {
    mainscript* ms = Game(*this).mainscript.Instance.get();
    launched = true;
    if (otterAnim) otterAnim->PlayThrow();
    if (Game(*this).SoundBase.Instance && !Game(*this).SoundBase.Instance->swish.empty())
        play(*this, Game(*this).SoundBase.Instance->swish[0]);
    if (!fireBall) {
        // In flight the round collider alone meets what the bubble passes (the path itself
        // is the shot path's, so it only reports); the box comes back when the bubble stops.
        if (auto* c = circle()) {
            c->setEnabled(true);
            c->setTrigger(true);
        }
        if (auto* b = box()) b->setEnabled(false);
    }
    eng::Vec3 pos = gameObject().position();
    // What the aiming line showed for this release, kept to be held against the landing.
    FlightPath::Promise promise = FlightPath::Trace(scene(), gameObject(), pointerWorld.xy());
    promisedCell = promise.cell;
    Game(*this).Journal.Add(scene(), "--shot", Journal::Shot(pointerWorld.x, pointerWorld.y));
    worldPos = pointerWorld.xy();
    target = {pointerWorld.x, pointerWorld.y, 0};
    setTarget = true;
    startTime = time();
    dropTarget = pos;
    eng::Vec2 dir = (target - dropTarget).xy().normalized();
    speed = dir;
    xOffset = dir.x;
    yOffset = dir.y;
    mTouchOffsetX = pointerWorld.x - pos.x;
    mTouchOffsetY = pointerWorld.y - pos.y;
    if (ms) {
        ms->newBall = &gameObject();
        ms->newBall2 = &gameObject();
    }
    if (auto* rb = body()) {
        rb->setMovedByOwner(true);
        rb->addForce((target - dropTarget).xy() * Game(*this).GamePlay.bei);
    }
}

// The speed bounds are applied on every physics step, so the path of a throw depends on
// scene time only and never on the display's frame rate. They do not wait for the
// drop-down timer that a miss sets: the launch force alone moves the bubble at a crawl, so
// a throw made within half a second of a miss would hang in front of the catapult.
void ball::speedControl() {
    eng::Rigidbody2D* rb = body();
    if (!rb || !setTarget || stopedBall || isPaused) return;
    if (gameObject().position() == target) return;
    rb->setVelocity(FlightPath::Bounded(rb->velocity()));
}

void ball::fly() {
    eng::Rigidbody2D* rb = body();
    if (!rb || !setTarget || stopedBall || destroyed || !launched) return;
    eng::Vec2 v = rb->velocity();
    float length = v.length() * scene().deltaTime();
    if (!(length > 0)) return;
    eng::GameObject& B = gameObject();
    FlightPath path(scene(), FlightPath::FlightRadius(B), fireBall, fireBallLimit,
                    FlightPath::Parts::Obstacles);
    FlightPath::Step step = path.Advance(B.position().xy(), v, length);
    B.setPosition({step.position, B.position().z});
    rb->setVelocity(step.velocity);
    for (auto& ref : step.burnt) {
        eng::GameObject* O = ref.get();
        if (!O) continue;
        --fireBallLimit;
        DestroySingle(O);
        // The burnt bubble leaves its cell at once, so that the fire ball, when it stops,
        // settles next to where it stopped and not rows below the burnt path.
        if (ball* ob = ballOf(O); ob && ob->Destroyed())
            if (eng::GameObject* cell = ob->mesh.get())
                if (Grid* g = cell->getComponent<Grid>(); g && g->Busy() == O) g->SetBusy(nullptr);
    }
    if (!step.stopped) return;
    eng::GameObject* O = step.touched.get();
    if (step.swallowed) {
        SwallowedBy(O);
        return;
    }
    bool top = O && O->name() == "TopBorder";
    if (fireBall && !top) --fireBallLimit;
    StopBall(true, O);
    if (fireBall) {
        auto list = std::make_shared<ObjectList>(fireballArray);
        popRoutine(list, 1e-12f);
    }
}

void ball::fixedUpdate() {
    speedControl();
    if (gameOver || !stopedBall) {
        // A stop found on this step snaps on the next one.
        fly();
        return;
    }
    gameObject().setPosition(meshPos);
    stopedBall = false;
    if (newBall) {
        newBall = false;
        gameObject().setLayer(Layers::Ball);
        if (mainscript* ms = Game(*this).mainscript.Instance.get()) ms->checkBall = &gameObject();
        setEnabled(false);
    }
}

void ball::onCollisionEnter(const eng::Collision& c) {
    if (c.gameObject) contact(c.gameObject);
}

void ball::onTriggerEnter(eng::Collider2D& other) { contact(&other.gameObject()); }

void ball::contact(eng::GameObject* O) {
    // Board bubbles, the top border and the walls are met by the flight's own path (fly);
    // what is left is a spider's bite.
    eng::GameObject& B = gameObject();
    if (startsWith(O->name(), "ball") && setTarget && startsWith(B.name(), "bug")) {
        if (O->tag() == B.tag()) scene().destroy(O);
    }
}

void ball::SwallowedBy(eng::GameObject* hole) {
    eng::GameObject& B = gameObject();
    if (Game(*this).SoundBase.Instance) play(*this, Game(*this).SoundBase.Instance->black_hole);
    bool bomb = IsColorBomb();
    DestroySingle(&B);
    // Gone into the hole: it never looks for a cell (a popped bubble that settled would
    // come back to the board's layer and match). It is handed over like a miss, so the
    // move counts and the clean-up runs.
    setTarget = false;
    launched = true;
    if (auto* rb = body()) {
        rb->setVelocity({0, 0});
        rb->setStopOnContactLayers(0);
    }
    Game(*this).mainscript.lastBall = B.position();
    // A colour bomb still goes off where it met the hole.
    if (bomb && hole) DestroyAround();
    if (mainscript* ms = Game(*this).mainscript.Instance.get()) ms->checkBall = &B;
}

bool ball::IsColorBomb() const {
    auto* sr = spriteRenderer();
    return sr && !boosts.empty() && sr->sprite && sr->sprite == boosts[0];
}

void ball::StopBall(bool pulltoMesh, eng::GameObject* otherBall) {
    launched = true;
    Game(*this).mainscript.lastBall = gameObject().position();
    if (Game(*this).creatorBall.Instance) Game(*this).creatorBall.Instance->EnableGridColliders();
    target = {};
    setTarget = false;
    if (auto* rb = body()) {
        rb->setVelocity({0, 0});
        rb->setStopOnContactLayers(0);
    }
    if (auto* c = circle()) c->setTrigger(false);
    findMesh = true;
    if (auto* b = box()) {
        b->setOffset({0, 0});
        b->setSize({Game(*this).GamePlay.x_size, Game(*this).GamePlay.y_size});
        b->setTrigger(false);
        b->setEnabled(true);
    }
    if (IsColorBomb()) DestroyAround();
    if (pulltoMesh) startRoutine(pullToMesh(otherBall));
}

eng::Routine ball::pullToMesh(eng::ObjRef) {
    eng::Scene& s = scene();
    eng::ObjRef chosen;
    bool choseThisRun = false;
    float r = Game(*this).GamePlay.bei * 0.2f;
    while (findMesh) {
        eng::Vec2 p = gameObject().position().xy();
        // A collider on the cells' layer that is no cell is a fault of the scene: the
        // bubble that meets it is lost.
        for (float radius : {Game(*this).GamePlay.bei * 0.1f, r})
            for (auto* col : s.physics().overlapCircleAll(p, radius, Layers::bit(Layers::Mesh)))
                if (!col->gameObject().getComponent<Grid>()) DestroySingle(&gameObject());
        // The choice is the shot path's, so that it is the cell the aiming line promised.
        FlightPath path(s, FlightPath::FlightRadius(gameObject()), false, 10,
                        FlightPath::Parts::Cells);
        eng::GameObject* cell = path.LandingCell(p, Game(*this).GamePlay.bei * 0.1f);
        if (!cell) cell = path.LandingCell(p, r);
        if (cell) {
            findMesh = false;
            stopedBall = true;
            meshPos = cell->position();
            chosen = cell;
            settledCell = cell;
            choseThisRun = true;
        }
        if (eng::GameObject* c = chosen.get()) {
            if (Grid* g = c->getComponent<Grid>()) {
                g->SetBusy(&gameObject());
                if (auto* bo = gameObject().getComponent<bouncer>()) bo->offset = g->offset;
            }
            if (Game(*this).LevelData.mode == ModeGame::Rounded &&
                Game(*this).LockLevelRounded.Instance)
                Game(*this).LockLevelRounded.Instance->Rotate(target, gameObject().position());
        }
        if (Meshes) gameObject().setParent(Meshes.get(), true);
        if (auto* rb = body()) gameObject().removeComponent(rb);
        co_await eng::fixedStep();
        dropTarget = gameObject().position();
        if (findMesh) r += Game(*this).GamePlay.bei * 0.2f;
        co_await eng::fixedStep();
    }
    mainscript* ms = Game(*this).mainscript.Instance.get();
    if (ms) {
        ms->connectNearBallsGlobal();
        if (choseThisRun) {
            ms->animTable.clear();
            PlayHitAnim(gameObject().position(), ms->animTable);
        }
    }
    if (Game(*this).creatorBall.Instance) Game(*this).creatorBall.Instance->OffGridColliders();
    co_await eng::waitSeconds(0.5f);
}

void ball::CheckBallCrossedBorder() {
    eng::Physics2D& ph = scene().physics();
    eng::Vec2 p = gameObject().position().xy();
    float r = Game(*this).GamePlay.bei * 0.1f;
    eng::Collider2D* hit = ph.overlapCircle(p, r, Layers::bit(Layers::Crossing));
    if (!hit) hit = ph.overlapCircle(p, r, Layers::bit(Layers::NewBall));
    if (hit) DestroySingle(&gameObject());
}

// ---- matching and connection -----------------------------------------------------------

void ball::checkNearestColor() {
    eng::Scene& s = scene();
    mainscript* ms = Game(*this).mainscript.Instance.get();
    eng::GameObject& S = gameObject();
    if (destroyed) {
        // Popped before its match (swallowed, lost, a spent bomb or fire ball): it keeps
        // its colour tag until it goes, but matches nothing, as a miss does. One that
        // settled on the board still wakes the lights beside it.
        if (ms) {
            ms->countOfPreparedToDestroy = 1;
            ms->bounceCounter += 1;
            ms->SetComboCount(0);
            ms->dropingDown = false;
        }
        if (S.layer() == Layers::Ball) FindLight(&S);
        return;
    }
    auto list = std::make_shared<ObjectList>();
    list->add(&S);
    eng::Vec3 sp = S.position();
    float limit = Game(*this).GamePlay.bei * 0.9f;
    // Rainbows take the shot's colour. Only settled bubbles: one popped a moment ago keeps
    // its tag until it goes, and must neither count again nor bridge two groups. (The
    // search below changes no layer, so they are picked first, by the slot table, without
    // visiting the other objects; a rainbow's new tag counts for itself alone, so one pass
    // does both.) Of the colour: where each stands (what a search can step on), and the
    // active ones next to the shot, in creation order.
    std::vector<eng::Vec2> stones;
    std::vector<eng::GameObject*> nextToShot;
    s.forEachOnLayer(Layers::Ball, [&](eng::GameObject& o) {
        if (isRainbowName(o.name())) o.setTag(S.tag());
        if (o.tag() != S.tag()) return;
        eng::Vec3 p = o.position();
        stones.push_back(p.xy());
        if (!o.activeInHierarchy()) return;
        float d = eng::distance(sp, p);
        if (d > 0 && d <= limit) nextToShot.push_back(&o);
    });
    // Each step of the search below asks what lies around one member of the group, in the
    // physics tree's order, which decides the order of the pops. One walk through the part
    // of the tree the search can reach answers them all.
    eng::OverlapIndex localIndex;
    eng::OverlapIndex& index = ms ? ms->boardIndex : localIndex;
    std::optional<GroupSearch> search;
    for (auto* O : nextToShot) {
        if (!list->contains(O)) {
            list->add(O);
            if (O->getComponent<bouncer>()) {
                if (!search) {
                    // Every step goes at most this far, and asks at most bei around it.
                    const float bei = Game(*this).GamePlay.bei;
                    auto [lower, upper] =
                        reachOfGroup(stones, sp.xy(), std::max({bei, 1.0f, limit}));
                    eng::Vec2 margin{bei + 1e-3f, bei + 1e-3f};
                    index.build(s.physics(), Layers::bit(Layers::Ball), bei, lower - margin,
                                upper + margin);
                    search.emplace(index, S.tag(), bei, *list);
                }
                search->from(*O, true);
            }
        }
    }
    if (ms) ms->countOfPreparedToDestroy = static_cast<int>(list->size());
    if (list->size() >= 3) {
        if (ms) ms->SetComboCount(ms->ComboCount() + 1);
        popRoutine(list, 1e-5f);
        if (ms) ms->CheckFreeChicken();
    } else if (ms) {
        ms->bounceCounter += 1;
        ms->SetComboCount(0);
    }
    list->clear();
    if (ms) ms->dropingDown = false;
    FindLight(&S);
}

void ball::connectNearBalls(const eng::OverlapIndex* index) {
    nearBalls.clear();
    eng::Vec2 p = gameObject().position().xy();
    float r = Game(*this).GamePlay.bei * 0.5f;
    std::vector<eng::Collider2D*> hits;
    if (index)
        index->overlapCircleAll(p, r, hits);
    else
        hits = scene().physics().overlapCircleAll(p, r, Layers::bit(Layers::Ball));
    // In the order the colliders were made, not the physics tree's: the tree changes with
    // every landing anywhere, and the list (its first eight, its search order) must depend
    // on the neighbourhood alone, so that only the lists near a change need making again.
    std::sort(hits.begin(), hits.end(), [](const eng::Collider2D* a, const eng::Collider2D* b) {
        return a->serial() < b->serial();
    });
    for (auto* col : hits)
        if (nearBalls.size() <= 7) nearBalls.push_back(&col->gameObject());
    countNEarBalls = static_cast<int>(nearBalls.size());
}

bool ball::checkNearestBall(ObjectList& b) {
    // A search takes hundreds of steps: what each needs is read once, here, and the steps
    // go on a stack of their own. Depth first, in the order of the neighbour lists.
    GameContext& game = Game(*this);
    mainscript* ms = game.mainscript.Instance.get();
    if (!ms) return false;
    const bool rounded = game.LevelData.mode == ModeGame::Rounded;
    eng::GameObject* top = rounded ? nullptr : ms->TopBorder.get();
    const float topY = top ? top->position().y : 0;
    const float halfBei = game.GamePlay.bei * 0.5f;
    const float limit = game.GamePlay.bei * 0.9f;
    eng::Scene& s = scene();
    auto& steps = ms->connectionSteps;
    steps.clear();
    // True when X holds the search up: it touches the top (a round board's chicken), or it
    // hangs from what an earlier search found connected. What this search collected is
    // connected too, and kept, so that no later start searches the same bubbles again: on
    // a full board that turns one search per edge bubble into one pass over the board.
    auto enter = [&](ball& xb, const mainscript::NearList* list) {
        eng::GameObject& X = list ? *list->object : xb.gameObject();
        bool touches = rounded ? X.tag() == "chicken" : top && topY - X.position().y <= halfBei;
        if (touches || ms->controlArray.containsLive(X.id())) {
            ms->controlArray.addFrom(b);
            b.clear();
            return true;
        }
        b.add(&X);
        steps.push_back({&xb, list, 0});
        return false;
    };
    if (enter(*this, ms->nearListOf(gameObject().id()))) return true;
    while (!steps.empty()) {
        mainscript::ConnectionStep& step = steps.back();
        ball* xb = step.bubble;
        const mainscript::NearList* list = step.list;
        eng::GameObject& X = list ? *list->object : xb->gameObject();
        eng::Vec3 xp = X.position();
        const size_t count = list ? list->count : xb->nearBalls.size();
        ball* found = nullptr;
        const mainscript::NearList* foundList = nullptr;
        while (!found && step.next < count) {
            // Layer and membership come from the slot table and the list: most neighbours
            // of a searched bubble are already in it, and are passed over without visiting
            // them.
            size_t k = step.next++;
            eng::ObjectId id = list ? list->ids[k] : xb->nearBalls[k].id();
            if (s.layerOf(id) != Layers::Ball || b.containsLive(id)) continue;
            eng::GameObject* Y = s.get(id);
            if (Y == &X) continue;
            float d = eng::distance(xp, Y->position());
            if (d > 0 && d <= limit) {
                ms->arraycounter += 1;
                foundList = ms->nearListOf(id);
                found = foundList ? foundList->bubble : Y->getComponent<ball>();
            }
        }
        if (!found)
            steps.pop_back();
        else if (enter(*found, foundList))
            return true;
    }
    return false;
}

// ---- removal ---------------------------------------------------------------------------

// Runs on the level controller where there is one, not on its own bubble: the bubble
// goes about a second after its pop, and a long pop would otherwise end without its score.
// So nothing here touches the bubble after the first wait.
eng::Routine ball::DestroyCor(eng::Ref<ball> self, std::shared_ptr<ObjectList> b,
                              float speedSeconds) {
    ball* popper = self.get();
    if (!popper) co_return;
    // The scene and its game outlive every routine of the scene.
    eng::Scene& s = popper->scene();
    GameContext& game = Game(s);
    eng::Vec3 ownerPos = popper->gameObject().position();
    eng::Ref<eng::BoxCollider2D> ownBox = popper->box();
    popper = nullptr;
    mainscript* ms = game.mainscript.Instance.get();
    std::vector<eng::ObjRef> C = b->items();
    for (auto& ref : C)
        if (ball* xb = ballOf(ref.get())) xb->popQueued = true;
    if (ms) ms->bounceCounter = 0;
    int scoreCounter = 0, rate = 0, soundPool = 0;
    for (auto& ref : C) {
        eng::GameObject* X = ref.get();
        if (!X) continue;
        ball* xb = ballOf(X);
        // A bubble already popped or falling has left the board and scored once.
        if (xb && (xb->Destroyed() || xb->falling)) continue;
        if (startsWith(X->name(), "ball")) X->setLayer(Layers::Destroying);
        if (xb) xb->startRoutine(xb->explode());
        ++soundPool;
        if (ownBox) ownBox->setEnabled(false);
        if (scoreCounter >= 4) {
            rate += 10;
            scoreCounter += rate;
        }
        scoreCounter += 10;
        if (b->size() >= 11 && s.random().range(0, 10) >= 6) {
            ms = game.mainscript.Instance.get();
            if (ms && ms->perfect) ms->perfect->setActive(true);
        }
        if (xb) xb->SetDestroyed(true);
        if (b->size() < 10 || soundPool % 20 == 0) co_await eng::waitSeconds(speedSeconds);
    }
    ms = game.mainscript.Instance.get();
    if (ms) ms->PopupScore(scoreCounter, ownerPos);
}

void ball::destroy(std::shared_ptr<ObjectList> b, float speedSeconds) {
    popRoutine(std::move(b), speedSeconds);
}

void ball::popRoutine(std::shared_ptr<ObjectList> b, float speedSeconds) {
    if (mainscript* ms = Game(*this).mainscript.Instance.get())
        ms->startRoutine(DestroyCor(this, std::move(b), speedSeconds));
    else
        startRoutine(DestroyCor(this, std::move(b), speedSeconds));
}

void ball::DestroySingle(eng::GameObject* obj, float) {
    if (!obj) return;
    ball* ob = ballOf(obj);
    // Popped or falling already: a second pop would score and mark the goal twice.
    if (ob && (ob->Destroyed() || ob->falling)) return;
    mainscript* ms = Game(*this).mainscript.Instance.get();
    if (ms) ms->bounceCounter = 0;
    if (startsWith(obj->name(), "ball")) obj->setLayer(Layers::Destroying);
    if (ob) ob->startRoutine(ob->explode());
    if (obj->tag() == "light") {
        if (Game(*this).SoundBase.Instance) play(*this, Game(*this).SoundBase.Instance->spark);
        if (ob) ob->DestroyLine();
    }
    if (ob) ob->SetDestroyed(true);
    if (ms) ms->PopupScore(10, gameObject().position());
}

eng::Routine ball::explode() {
    eng::Scene& s = scene();
    eng::GameObject& X = gameObject();
    float begin = s.time();
    float end = begin + 0.1f;
    eng::Vec3 from = X.localScale();
    eng::Vec3 to = from * 1.2f;
    if (auto* c = circle()) c->setEnabled(false);
    if (auto* b = box()) b->setEnabled(false);
    while (!isPaused && s.time() < end) {
        X.setLocalScale(eng::lerpClamped(from, to, (s.time() - begin) * 10.0f));
        co_await eng::endOfFrame();
    }
    eng::Vec3 p = X.position();
    if (eng::GameObject* fx = s.instantiate("Particles/EffeArma", p + eng::Vec3{0, 0, -20})) {
        if (mesh) fx->setParent(mesh.get(), true);
        if (auto* e = fx->getComponent<EffeArma>()) {
            if (auto* cs = X.getComponent<ColorBallScript>()) e->SetColorFrom(cs->mainColor);
            e->PlayHitAir();
        }
        // The effect lets go of the cell when it has played; removing it is up to its
        // maker, and a pop is gone long before. Left behind, every pop of a long level
        // would add an object to each frame's work.
        s.destroy(fx, EffeArma::kLongestPlay + 0.1f);
    }
    CheckNearCloud();
    if (Game(*this).LevelData.mode == ModeGame::Vertical && isTarget)
        s.instantiate("Prefabs/TargetStar", p);
    s.destroy(&X, 1.0f);
}

void ball::growUp() { startRoutine(explode()); }
void ball::growUpDelayed() { growUp(); }
void ball::growUpPlaySound() {
    int k = random().range(2, 10);
    invoke("growUpDelayed", 1.0f / static_cast<float>(k));
}

bool ball::receiveMessage(std::string_view name) {
    if (name == "StartFall") {
        StartFall();
        return true;
    }
    if (name == "growUpDelayed") {
        growUpDelayed();
        return true;
    }
    return false;
}

void ball::StartFall() {
    eng::Scene& s = scene();
    eng::GameObject& X = gameObject();
    setEnabled(false);
    // Only its own: a shot may already have settled in the cell of a bubble on its way out.
    if (eng::GameObject* cell = mesh.get())
        if (Grid* g = cell->getComponent<Grid>(); g && g->Busy() == &X) g->SetBusy(nullptr);
    // A popped bubble never falls as well, and a fall starts once (one goal marker each).
    if (X.destroyRequested() || destroyed || falling) return;
    if (Game(*this).LevelData.mode == ModeGame::Vertical && isTarget)
        s.instantiate("Prefabs/TargetStar", X.position());
    if (Game(*this).LevelData.mode == ModeGame::Animals && isTarget && !fallStarted_)
        startRoutine(FlyToTarget());
    fallStarted_ = true;
    setTarget = false;
    X.setParent(nullptr, true);
    X.setLayer(Layers::Falling);
    X.setTag("Ball");
    eng::Rigidbody2D* rb = body();
    if (!rb) rb = X.addComponent<eng::Rigidbody2D>();
    rb->setBodyType(eng::BodyType::Dynamic);
    rb->setGravityScale(1);
    rb->setFreezeRotation(false);
    rb->setStopOnContactLayers(0);
    rb->setContinuous(false);
    rb->setVelocity(rb->velocity() + eng::Vec2{static_cast<float>(random().range(-2, 2)), 0});
    if (auto* c = circle()) {
        c->setTrigger(false);
        c->setRadius(0.3f);
        c->setEnabled(true);
    }
    falling = true;
}

eng::Routine ball::FlyToTarget() {
    eng::Scene& s = scene();
    eng::GameObject& X = gameObject();
    if (mainscript* ms = Game(*this).mainscript.Instance.get())
        if (ms->TargetCounter < ms->TotalTargets) ms->TargetCounter += 1;
    eng::Vec3 p = X.position();
    eng::AnimationCurve xc({{0, p.x}, {0.5f, 3.2f}});
    eng::AnimationCurve yc({{0, p.y}, {0.5f, 8.4f}});
    yc.addKey({0.2f, p.y - 1});
    float start = s.time();
    float t = 0;
    float end = Game(*this).GamePlay.bei * 0.6f;
    while (t < end) {
        t = s.time() - start;
        X.setPosition({xc.evaluate(t), yc.evaluate(t), 0});
        X.rotate(-10.0f);
        co_await eng::endOfFrame();
    }
    s.destroy(&X);
}

void ball::SplashDestroy() {
    if (setTarget)
        if (mainscript* ms = Game(*this).mainscript.Instance.get()) ms->newBall2 = nullptr;
    scene().destroy(&gameObject());
}

void ball::PushBallAFterWin() {
    if (auto* b = box()) {
        b->setOffset({0, 0});
        b->setSize({Game(*this).GamePlay.x_size, Game(*this).GamePlay.y_size});
    }
    setTarget = true;
    startTime = time();
    target = {};
    invoke("StartFall", 0.4f);
}

// ---- hit ripple ------------------------------------------------------------------------

void ball::PlayHitAnim(eng::Vec3 p, std::unordered_map<eng::ObjectId, int>& table) {
    eng::GameObject& X = gameObject();
    auto hits = scene().physics().overlapCircleAll(
        X.position().xy(), Game(*this).GamePlay.bei * 0.5f, Layers::bit(Layers::Ball));
    std::vector<eng::ObjRef> found;
    found.reserve(hits.size());
    for (auto* c : hits) found.push_back(&c->gameObject());
    for (auto& ref : found) {
        eng::GameObject* Y = ref.get();
        if (!Y || table.count(Y->id()) || Y == &X || table.size() >= 50) continue;
        if (ball* yb = ballOf(Y)) yb->PlayHitAnimCorStart(p, 0.15f, table);
    }
    if (!found.empty() && !table.count(X.id()) && found.front())
        PlayHitAnimCorStart(found.front()->position(), 0, table);
}

void ball::PlayHitAnimCorStart(eng::Vec3 p, float force,
                               std::unordered_map<eng::ObjectId, int>& table) {
    if (animStarted) return;
    startRoutine(PlayHitAnimCor(p, force, &table));
    PlayHitAnim(p, table);
}

eng::Routine ball::PlayHitAnimCor(eng::Vec3 p, float force,
                                  std::unordered_map<eng::ObjectId, int>* table) {
    eng::Scene& s = scene();
    eng::GameObject& X = gameObject();
    animStarted = true;
    restLocal = X.localPosition();
    hasRest = true;
    // The table belongs to whoever started the ripple: written before the first wait only.
    (*table)[X.id()] = 1;
    table = nullptr;
    if (X.tag() == "chicken") co_return;
    co_await eng::fixedStep();
    float d = eng::distance(X.position(), p);
    force = 1.0f / d + force;
    eng::Vec2 dir = (X.position() - p).xy();
    if (!X.parent()) {
        animStarted = false;
        co_return;
    }
    float a = X.parent()->parent() ? X.parent()->parent()->rotation() : 0.0f;
    dir = eng::rotate(dir, -a);
    float len = dir.length();
    dir = len > 0 ? dir / len : eng::Vec2{std::numeric_limits<float>::quiet_NaN(), 0};
    eng::Vec3 startPos = X.localPosition();
    eng::Vec3 goal = startPos + eng::Vec3{dir.x, dir.y, 0} * (force / 10.0f);
    float startT = s.time();
    float spd = force * 5.0f;
    bool nanGoal = goal.isNaN() || std::isinf(force);
    if (!nanGoal) {
        while (true) {
            float t = (s.time() - startT) * spd;
            if (destroyed || falling) co_return;
            X.setLocalPosition(eng::lerpClamped(startPos, goal, t));
            co_await eng::endOfFrame();
            if (t >= 1) break;
        }
    }
    eng::Vec3 lastPos = X.localPosition();
    startT = s.time();
    if (nanGoal) {
        X.setLocalPosition(startPos);
        animStarted = false;
        co_return;
    }
    while (true) {
        float t = (s.time() - startT) * spd;
        if (destroyed || falling) co_return;
        X.setLocalPosition(eng::lerpClamped(lastPos, startPos, t));
        co_await eng::endOfFrame();
        if (t >= 1) {
            X.setLocalPosition(startPos);
            animStarted = false;
            co_return;
        }
    }
}

// ---- boosts and special bubbles --------------------------------------------------------

void ball::SetBoost(BoostType boostType) {
    eng::GameObject& X = gameObject();
    X.setTag("Ball");
    int idx = static_cast<int>(boostType) - 1;
    auto* sr = spriteRenderer();
    if (sr && idx >= 0 && static_cast<size_t>(idx) < boosts.size())
        sr->sprite = boosts[static_cast<size_t>(idx)];
    if (boostType == BoostType::FireBallBoost) {
        if (sr) sr->sortingOrder = 10;
        if (auto* c = circle()) c->setEnabled(false);
        fireBall = true;
        fireballArray.add(&X);
    }
}

void ball::DestroyAround() {
    auto list = std::make_shared<ObjectList>();
    list->add(&gameObject());
    for (auto* col : scene().physics().overlapCircleAll(
             gameObject().position().xy(), Game(*this).GamePlay.bei, Layers::bit(Layers::Ball))) {
        eng::GameObject* o = &col->gameObject();
        const std::string& t = o->tag();
        if (list->contains(o) || t == "chicken" || contains(t, "animal") || contains(t, "empty"))
            continue;
        list->add(o);
    }
    if (mainscript* ms = Game(*this).mainscript.Instance.get())
        ms->SetComboCount(ms->ComboCount() + 1);
    popRoutine(list, 0.001f);
}

void ball::DestroyLine() {
    eng::Vec3 p = gameObject().position();
    auto hits =
        scene().physics().linecastAll({p.x - 10, p.y}, {p.x + 10, p.y}, Layers::bit(Layers::Ball));
    std::vector<eng::ObjRef> list;
    ObjectList seen;
    for (auto& h : hits)
        if (seen.add(&h.collider->gameObject())) list.push_back(&h.collider->gameObject());
    if (mainscript* ms = Game(*this).mainscript.Instance.get()) {
        ms->SetComboCount(ms->ComboCount() + 1);
        ms->destroy(list);
        ms->startRoutine(ms->destroyAloneBall());
    }
}

void ball::FindLight(eng::GameObject* activatedByBall) {
    auto hits = scene().physics().overlapCircleAll(
        gameObject().position().xy(), Game(*this).GamePlay.bei * 0.5f, Layers::bit(Layers::Ball));
    std::vector<eng::ObjRef> found;
    for (size_t i = 0; i < hits.size() && i < 10; ++i) found.push_back(&hits[i]->gameObject());
    if (Game(*this).GamePlay.GameStatus() != GameState::Playing) return;
    std::vector<eng::ObjRef> lights;
    for (auto& ref : found) {
        eng::GameObject* Y = ref.get();
        if (!Y) continue;
        if (Y->tag() == "light") {
            lights.push_back(Y);
        } else if (Y->tag() == "cloud") {
            if (auto* cs = Y->getComponent<ColorBallScript>()) cs->ChangeRandomColor();
        }
    }
    if (lights.empty()) return;
    // Every light beside the shot pops and drops its own row. They leave the board's
    // layer first, so that one light's row does not carry another off unpopped; and the
    // shot pops once (before the rows, which would otherwise carry it off as a fall),
    // however many lights it wakes.
    for (auto& ref : lights)
        if (eng::GameObject* L = ref.get(); L && startsWith(L->name(), "ball"))
            L->setLayer(Layers::Destroying);
    DestroySingle(activatedByBall);
    for (auto& ref : lights) DestroySingle(ref.get());
}

void ball::CheckNearCloud() {
    eng::Vec3 p = gameObject().position();
    for (auto* col : scene().physics().overlapCircleAll(p.xy(), Game(*this).GamePlay.bei,
                                                        Layers::bit(Layers::Ball))) {
        eng::GameObject& C = col->gameObject();
        if (C.tag() == "cloud" && eng::distance(p, C.position()) <= Game(*this).GamePlay.bei)
            if (auto* cs = C.getComponent<ColorBallScript>()) cs->ChangeRandomColor();
    }
}

}  // namespace riverpop
