/*
 * Sets up and runs the bubble board. start loads the level into the shared LevelData, builds the
 * cell grid, fills it with bubbles from the map and links cells to bubbles. createBall serves both
 * the board and the launcher, with newball telling them apart. squares holds the cells row after
 * row, and lookups rely on that order. MoveUpDownCor scrolls "-Meshes" over several frames, on
 * MoveLevelDown and at the start of levels that are not Rounded, and then sets the game status.
 */
#include "level/creatorBall.h"

#include <algorithm>

#include "bubbles/ColorBallScript.h"
#include "bubbles/Grid.h"
#include "bubbles/LockLevelRounded.h"
#include "bubbles/ball.h"
#include "engine/Animation.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "extras/Bug.h"
#include "level/GameContext.h"
#include "level/GamePlay.h"
#include "level/Layers.h"
#include "level/LevelData.h"
#include "level/mainscript.h"
#include "progress/Hint.h"

namespace riverpop {

namespace {
// The row that decides the scroll, and the heights the board's lowest bubble is brought
// to: 1.2 at level start, 0.2 after a shot.
constexpr float kScrollLine = -1.3f;
constexpr float kRowFlagLine = -0.29999995f;
}  // namespace

// The order matters: mode and map come from LoadLevel, "-Meshes" is raised before bubbles take
// their positions from its cells, and createMesh has to run before LoadMap looks cells up.
void creatorBall::start() {
    Game(*this).creatorBall.Instance = this;
    ball = ball_hd;
    bug = bug_hd;
    eng::Scene& s = scene();
    Meshes = s.find("-Ball");
    GameBoard = s.find("GameBoard");
    launcherRandom_ = s.random().stream("launcher");

    if (!LoadLevel()) {
        // The level cannot be played; the player is told and the game goes on. Headless
        // commands report loadError themselves, so it is not printed here a second time.
        Hint::BuildHint(s, loadError, 4.0f);
        return;
    }
    if (Game(*this).mainscript.Instance)
        Game(*this).mainscript.Instance->TotalTargets = Game(*this).LevelData.totalTargets;

    if (Game(*this).LevelData.mode == ModeGame::Rounded) {
        if (eng::GameObject* top = s.find("TopBorder")) {
            top->setParent(nullptr);
            if (auto* sr = top->getComponent<eng::SpriteRenderer>()) sr->setEnabled(false);
        }
        if (eng::GameObject* meshes = s.find("-Meshes")) {
            meshes->translate({0, 3, 0});
            meshes->addComponent<LockLevelRounded>();
        }
        // Rounded levels run no opening scroll that would set this status at its end.
        Game(*this).GamePlay.SetGameStatus(GameState::PreTutorial);
    } else {
        // The routine waits 0.1 seconds before it looks at the bubbles, by which time LoadMap
        // below has created them.
        startRoutine(MoveUpDownCor(false));
    }
    createMesh();
    LoadMap(Game(*this).LevelData.map);
    if (Game(*this).mainscript.Instance) Game(*this).mainscript.Instance->connectNearBallsGlobal();
    startRoutine(getBallsForMesh());
    ShowBugs();
}

void creatorBall::onDestroy() {
    // Another board may have registered itself meanwhile, and its entry must not be wiped.
    if (Game(*this).creatorBall.Instance.get() == this) Game(*this).creatorBall.Instance = nullptr;
}

bool creatorBall::LoadLevel() {
    int level = store().getInt("OpenLevel", 0);
    if (level == 0) level = 1;
    if (Game(*this).mainscript.Instance) Game(*this).mainscript.Instance->currentLevel = level;
    return LoadDataFromLocal(level);
}

bool creatorBall::LoadDataFromLocal(int currentLevel) {
    // Starts from the current values because the reader leaves a field alone when its line is
    // missing or unreadable; the copy back would otherwise overwrite them with defaults.
    BoardFields fields{maxCols, maxRows, limitType};
    std::string error;
    if (!LevelReader::LoadDataFromLocal(Game(*this).LevelData, currentLevel, fields,
                                        scene().random(), &error)) {
        loadError = error;
        return false;
    }
    maxCols = fields.maxCols;
    maxRows = fields.maxRows;
    limitType = fields.limitType;
    return true;
}

// Refills LevelData and the size fields only; the grid and bubbles already on the board are not
// rebuilt.
void creatorBall::ProcessGameDataFromString(const std::string& mapText) {
    BoardFields fields{maxCols, maxRows, limitType};
    LevelReader::ReadFull(Game(*this).LevelData, mapText, fields, scene().random());
    maxCols = fields.maxCols;
    maxRows = fields.maxRows;
    limitType = fields.limitType;
}

eng::GameObject* creatorBall::GetSquare(int row, int col) const {
    size_t i = static_cast<size_t>(col + columns * row);
    // The size check alone would not catch a bad column: with 11 columns, row 0 column 11 gives
    // index 11, the first cell of row 1. A negative sum becomes a huge index but is rejected
    // before use.
    if (row < 0 || col < 0 || col >= columns || i >= squares.size()) return nullptr;
    return squares[i].get();
}

// Appends one cell to squares, so calls must go row by row and column by column for GetSquare to
// find it. Odd rows are shifted by offsetStep. With absolute false the position is relative to
// "-Meshes".
eng::GameObject* creatorBall::makeCell(int r, int c, bool absolute) {
    eng::Scene& s = scene();
    eng::GameObject& self = gameObject();
    float shift = (r % 2 == 1) ? offsetStep : 0.0f;
    eng::Vec3 p = self.position();
    eng::GameObject* cell = s.instantiate(thePrefab, p, self.rotation());
    if (!cell) return nullptr;
    eng::GameObject* meshes = s.find("-Meshes");
    if (meshes) cell->setParent(meshes, true);
    eng::Vec3 sc = cell->localScale();
    if (sc.x == 1 && sc.y == 1) sc = cellScale;
    eng::Vec3 at{shift + p.x + sc.x * static_cast<float>(c), p.y - sc.y * static_cast<float>(r),
                 p.z};
    if (absolute)
        cell->setPosition(at);
    else
        cell->setLocalPosition(at);
    cell->setName(cell->name() + std::to_string(meshCount_++));
    if (auto* g = cell->getComponent<Grid>()) g->offset = shift;
    squares.push_back(cell);
    return cell;
}

void creatorBall::createMesh() {
    meshCount_ = static_cast<int>(scene().findWithTag("Mesh").size());
    squares.reserve(static_cast<size_t>((rows + 1) * columns));
    // Builds rows + 1 rows, one more than LoadMap reads, and leaves lastRow at rows for AddMesh to
    // go on from.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) makeCell(r, c, false);
        lastRow = r;
    }
    OffGridColliders();
}

// The added row takes the same frame as the rest of the board, so it lines up with the
// cells above it wherever the board has scrolled to.
void creatorBall::AddMesh() {
    int r = lastRow + 1;
    for (int c = 0; c < columns; ++c) {
        eng::GameObject* cell = makeCell(r, c, false);
        if (cell)
            if (auto* box = cell->getComponent<eng::BoxCollider2D>()) box->setEnabled(false);
    }
    lastRow = r;
}

void creatorBall::LoadMap(const std::array<int32_t, 770>& pMap) {
    map = pMap;
    bool rounded = Game(*this).LevelData.mode == ModeGame::Rounded;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int v = map[static_cast<size_t>(c + columns * r)];
            if (v >= 1) {
                // Rounded maps start four rows down: map row 0 goes to grid row 4. createBall is
                // still given the map row.
                eng::GameObject* cell = GetSquare(rounded ? r + 4 : r, c);
                if (!cell) continue;  // beyond the grid: the level checker reports it
                createBall(cell->position(), static_cast<BallColor>(v), false, r);
            } else if (v == 0 && Game(*this).LevelData.mode == ModeGame::Vertical && r == 0) {
                if (eng::GameObject* cell = GetSquare(0, c))
                    scene().instantiate("Prefabs/TargetStar", cell->position());
            }
        }
    }
}

// For a launcher bubble the color argument is only a fallback, replaced by a drawn colour whenever
// there is a dictionary to draw from. row matters only for board bubbles in Vertical mode. Returns
// null when the prefab cannot be made.
eng::GameObject* creatorBall::createBall(eng::Vec3 vec, BallColor color, bool newball, int row) {
    eng::Scene& s = scene();
    auto drawFrom = [](const std::map<int, BallColor>& dict, eng::Random& rnd) {
        int k = rnd.range(0, static_cast<int>(dict.size()));
        // Expects keys 0 to size - 1; a gap gives blue. The callers below pass only dictionaries
        // that are not empty.
        auto it = dict.find(k);
        return it != dict.end() ? it->second : BallColor::blue;
    };
    // For a launcher bubble this draw is made although the next block may draw again; removing it
    // would shift the launcher's random sequence.
    if (color == BallColor::random && !Game(*this).LevelData.colorsDict.empty())
        color = drawFrom(Game(*this).LevelData.colorsDict, newball ? launcherRandom_ : s.random());
    if (newball) {
        const std::map<int, BallColor>* dict = &Game(*this).LevelData.colorsDict;
        // While Playing, GetColorsInGame runs first and the draw uses mainscript's dictionary. In
        // other states, or while that dictionary is empty, the level's own colours serve.
        if (!Game(*this).mainscript.colorsDict.empty()) {
            if (Game(*this).GamePlay.GameStatus() == GameState::Playing &&
                Game(*this).mainscript.Instance) {
                Game(*this).mainscript.Instance->GetColorsInGame();
                dict = &Game(*this).mainscript.colorsDict;
            }
        }
        // No colour left on the board: one of the level's own colours.
        if (dict->empty()) dict = &Game(*this).LevelData.colorsDict;
        if (!dict->empty()) color = drawFrom(*dict, launcherRandom_);
        if (color == BallColor::random || color == BallColor::none) color = BallColor::blue;
    }
    eng::GameObject& self = gameObject();
    eng::GameObject* b = s.instantiate(ball, self.position(), self.rotation());
    if (!b) return nullptr;
    b->setPosition({vec.x, vec.y, b->position().z});
    if (auto* cs = b->getComponent<ColorBallScript>()) cs->SetColor(color);
    if (Meshes) b->setParent(Meshes.get(), true);
    b->setTag(BallColorName(color));
    b->setName(b->name() + std::to_string(s.objectsEverCreated()));
    // The colour match knows a rainbow bubble by its name.
    if (color == BallColor::rainbow)
        b->setName("ballRainbow" + std::to_string(s.objectsEverCreated()));
    // The namespace is spelled out because the member ball, the prefab, hides the class of the
    // same name here.
    auto* bc = b->getComponent<riverpop::ball>();
    if (!newball) {
        if (bc) {
            bc->setEnabled(false);
            // In Vertical mode the bubbles of map row 0 are the targets; animals are targets in
            // every mode.
            if (Game(*this).LevelData.mode == ModeGame::Vertical && row == 0) bc->isTarget = true;
            if (color == BallColor::animal) bc->isTarget = true;
        }
        if (auto* box = b->getComponent<eng::BoxCollider2D>()) {
            box->setOffset({0, 0});
            box->setSize({Game(*this).GamePlay.x_size, Game(*this).GamePlay.y_size});
        }
    } else {
        b->setLayer(Layers::NewBall);
        if (GameBoard) b->setParent(GameBoard.get(), true);
        auto* rb = b->addComponent<eng::Rigidbody2D>();
        rb->setGravityScale(0);
        rb->setFreezeRotation(true);
        if (auto* circle = b->getComponent<eng::CircleCollider2D>()) circle->setEnabled(false);
        if (auto* box = b->getComponent<eng::BoxCollider2D>()) box->setTrigger(true);
        if (Game(*this).GamePlay.GameStatus() == GameState::Playing)
            if (auto* anim = b->getComponent<eng::Animation>()) anim->play();
    }
    return b;
}

// Passes 1 as the row whatever j is, so in Vertical mode none of these bubbles is marked as a row
// 0 target.
void creatorBall::createRow(int j) {
    float shift = (j % 2 == 1) ? offsetStep : 0.0f;
    eng::Vec3 p = gameObject().position();
    for (int c = 0; c < columns; ++c)
        createBall({shift + p.x + cellScale.x * static_cast<float>(c),
                    p.y - cellScale.y * static_cast<float>(j), 0},
                   BallColor::random, false, 1);
}

// Counts the first child of each place under "Spiders". Below six bugs a new one is made at pos;
// from six on, pos is unused and a random bug of color 0 changes to 1, or nothing happens when
// there is none.
void creatorBall::CreateBug(eng::Vec3 pos, int) {
    eng::Scene& s = scene();
    std::vector<Bug*> bugs;
    if (eng::GameObject* spiders = s.find("Spiders"))
        for (auto* place : spiders->children())
            if (place->childCount() > 0)
                if (auto* b = place->child(0)->getComponent<Bug>()) bugs.push_back(b);
    if (bugs.size() < 6) {
        s.instantiate(bug, pos);
        return;
    }
    std::vector<Bug*> plain;
    for (auto* b : bugs)
        if (b->color == 0) plain.push_back(b);
    if (!plain.empty())
        plain[static_cast<size_t>(s.random().range(0, static_cast<int>(plain.size())))]
            ->ChangeColor(1);
}

void creatorBall::ShowBugs() {
    CreateBug({-10, -3, 0}, 0);
    CreateBug({10, -3, 0}, 0);
}

void creatorBall::MoveLevelDown() { startRoutine(MoveUpDownCor(true)); }

void creatorBall::EnableGridColliders() {
    for (auto& cell : squares)
        if (cell)
            if (auto* box = cell->getComponent<eng::BoxCollider2D>()) box->setEnabled(true);
}

void creatorBall::OffGridColliders() {
    for (auto& cell : squares)
        if (cell)
            if (auto* box = cell->getComponent<eng::BoxCollider2D>()) box->setEnabled(false);
}

// Links bubbles to cells by searching a circle of radius 0.2 * bei around each cell's position.
// Bubbles must already stand in place, which is why start runs it after LoadMap.
eng::Routine creatorBall::getBallsForMesh() {
    eng::Scene& s = scene();
    for (auto* cellObj : s.findWithTag("Mesh")) {
        auto* g = cellObj->getComponent<Grid>();
        if (!g) continue;
        eng::Vec3 p = cellObj->position();
        for (auto* col : s.physics().overlapCircleAll(p.xy(), Game(*this).GamePlay.bei * 0.2f,
                                                      Layers::bit(Layers::Ball)))
            g->SetBusy(&col->gameObject());
    }
    co_await eng::waitSeconds(0.5f);
}

// inGameCheck false is the opening scroll; true is the one during play, which waits for shots and
// can stop early. The status is updated at the end even when nothing had to move.
eng::Routine creatorBall::MoveUpDownCor(bool inGameCheck) {
    ++scrollsRunning_;
    // Lowers the counter on every way out, also when the coroutine is destroyed while waiting.
    struct Guard {
        int& n;
        ~Guard() { --n; }
    } guard{scrollsRunning_};
    eng::Scene& s = scene();
    co_await eng::waitSeconds(0.1f);
    if (!inGameCheck) Game(*this).GamePlay.SetGameStatus(GameState::BlockedGame);

    eng::GameObject* meshes = s.find("-Meshes");
    eng::GameObject* holder = s.find("-Ball");
    eng::ObjRef topRef = s.find("TopBorder");
    float limit = 5.0f * Game(*this).GamePlay.bei;
    std::vector<float> heights;
    bool rowFlag = false;
    if (holder && meshes) {
        for (auto* child : holder->children()) {
            float y = child->position().y;
            if (!inGameCheck) {
                // At level start only bubbles below -1.3 count, so a short map does not scroll at
                // all.
                if (y < kScrollLine) heights.push_back(y);
                continue;
            }
            if (auto* b = child->getComponent<riverpop::ball>(); b && b->Destroyed()) continue;
            eng::GameObject* top = topRef.get();
            // With the top border above limit, a bubble higher than -1.3 counts without needing a
            // new row. Otherwise it counts only below -0.3 and asks for one: at -0.8 with the
            // border low, rowFlag is set.
            if (y > kScrollLine && top && top->position().y > limit) {
                heights.push_back(y);
            } else if (y < kRowFlagLine) {
                heights.push_back(y);
                rowFlag = true;
            }
        }
    }
    if (!heights.empty() && meshes) {
        // Added before the move, so the new cells hang under "-Meshes" and scroll along.
        if (rowFlag) AddMesh();
        std::sort(heights.begin(), heights.end());
        float lowest = heights.front();
        // At level start, a lowest bubble at -3.3 gives 2.5 + 2.0 = 4.5, a move up to 1.2. In
        // play, one at 0.7 gives 1.5 - 2.0 = -0.5, a move down to 0.2.
        float d = (inGameCheck ? 1.5f : 2.5f) + (kScrollLine - lowest);
        eng::ObjRef meshRef = meshes;
        eng::Vec3 startPos = meshes->position();
        eng::Vec3 targetPos = startPos + eng::Vec3{0, d, 0};
        float startTime = s.time();
        // Used as a duration in seconds that grows by two thirds of each frame's time. fraction
        // reaches 1 when t = 0.5 + t / 1.5, so a scroll takes about 1.5 seconds and slows towards
        // its end.
        float speed = 0.5f;
        float fraction = 0;
        while (fraction < 1) {
            // The board holds still while a shot flies at it: the scroll waits.
            if (inGameCheck)
                if (mainscript* ms = Game(*this).mainscript.Instance.get();
                    ms && ms->ShotInFlight()) {
                    // Moving the start along with the clock keeps the elapsed time unchanged, so
                    // the scroll resumes without a jump.
                    startTime += s.deltaTime();
                    co_await eng::endOfFrame();
                    continue;
                }
            speed += s.deltaTime() / 1.5f;
            fraction = (s.time() - startTime) / speed;
            eng::GameObject* m = meshRef.get();
            if (!m) break;
            eng::GameObject* top = topRef.get();
            // A downward scroll during play ends once the top border is no longer above limit,
            // even short of targetPos.
            if (inGameCheck && startPos.y > targetPos.y && top && !(top->position().y > limit))
                break;
            m->setPosition(eng::lerpClamped(startPos, targetPos, fraction));
            co_await eng::endOfFrame();
        }
    }
    // Read again after the waits, because the game may have ended during the scroll: GameOver and
    // Win are kept, BlockedGame leads to PreTutorial, and any other state becomes Playing.
    GameState st = Game(*this).GamePlay.GameStatus();
    if (st == GameState::BlockedGame)
        Game(*this).GamePlay.SetGameStatus(GameState::PreTutorial);
    else if (st != GameState::GameOver && st != GameState::Win)
        Game(*this).GamePlay.SetGameStatus(GameState::Playing);
}

}  // namespace riverpop
