#pragma once
// The board builder: reads the level, lays out the cells, places the map's bubbles and the
// first spiders, scrolls the board, and makes bubbles and rows on request.
#include <array>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "level/GameTypes.h"
#include "level/LevelReader.h"

namespace riverpop {

class creatorBall : public eng::Component {
  public:
    static constexpr int columns = 11;
    static constexpr int rows = 70;

    // Template names (scene data).
    std::string ball_hd = "ball", ball_ld = "ball";
    std::string bug_hd = "bug", bug_ld = "bug";
    std::string thePrefab = "cell";
    std::string ball, bug;
    eng::Vec3 cellScale{0.6192f, 0.5364f, 1};  // the cell template's scale: the grid pitch

    int lastRow = 0;
    float offsetStep = 0.43f;
    eng::ObjRef Meshes;     // "-Ball"
    eng::ObjRef GameBoard;  // "GameBoard"
    std::vector<eng::ObjRef> squares;
    std::array<int32_t, 770> map{};
    int maxCols = 0, maxRows = 0;
    LIMIT limitType = LIMIT::MOVES;
    // Set when the level file could not be read; the level does not start.
    std::string loadError;

    bool LoadLevel();
    bool LoadDataFromLocal(int currentLevel);
    void ProcessGameDataFromString(const std::string& mapText);

    eng::GameObject* GetSquare(int row, int col) const;
    eng::GameObject* createBall(eng::Vec3 vec, BallColor color, bool newball, int row);
    void CreateBug(eng::Vec3 pos, int value);
    void ShowBugs();
    void MoveLevelDown();
    void AddMesh();
    void createRow(int j);
    void EnableGridColliders();
    void OffGridColliders();
    void createMesh();
    void LoadMap(const std::array<int32_t, 770>& pMap);
    eng::Routine getBallsForMesh();
    eng::Routine MoveUpDownCor(bool inGameCheck);
    // True while a scroll routine moves the board.
    bool scrolling() const { return scrollsRunning_ > 0; }
    // Draws for the launcher's colours come from a stream of their own, so that unrelated
    // draws (falling bubbles, effects) made in another order at another frame rate never
    // change the bubbles a player gets.
    eng::Random& launcherRandom() { return launcherRandom_; }

    void start() override;
    void onDestroy() override;

  private:
    eng::GameObject* makeCell(int r, int c, bool absolute);
    int scrollsRunning_ = 0;
    int meshCount_ = 0;
    eng::Random launcherRandom_;
};

}  // namespace riverpop
