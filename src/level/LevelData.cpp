#include "level/LevelData.h"

#include "engine/Resources.h"
#include "level/LevelReader.h"

namespace riverpop {

namespace {
constexpr float kInitialLimitAmount = 40.0f;
}

std::array<int32_t, LevelData::kCells> LevelData::map{};
ModeGame LevelData::mode = ModeGame::Vertical;
std::map<int, BallColor> LevelData::colorsDict;
int32_t LevelData::colors = 0;
int32_t LevelData::star1 = 0;
int32_t LevelData::star2 = 0;
int32_t LevelData::star3 = 0;
int LevelData::totalTargets = 0;
eng::Resources* LevelData::resources = nullptr;
float LevelData::limitAmount = kInitialLimitAmount;

void LevelData::SetLimitAmount(float value) {
    limitAmount = value;
    if (limitAmount < 0) limitAmount = 0;
}

void LevelData::Reset() {
    map.fill(0);
    mode = ModeGame::Vertical;
    limitAmount = kInitialLimitAmount;
    colorsDict.clear();
    colors = 0;
    star1 = star2 = star3 = 0;
    totalTargets = 0;
}

Target LevelData::GetTarget(int levelNumber) {
    if (!LoadLevel(levelNumber)) {
        int file = LevelReader::FileNumberForLevel(levelNumber);
        if (file != levelNumber) LoadLevel(file);
    }
    return static_cast<Target>(static_cast<int>(mode));
}

bool LevelData::LoadLevel(int currentLevel) {
    std::optional<std::string> text = RequestLevelText(currentLevel);
    if (!text) return false;
    ProcesDataFromString(*text);
    return true;
}

void LevelData::ProcesDataFromString(std::string_view mapText) {
    colorsDict.clear();
    std::vector<std::string_view> lines = LevelReader::SplitLines(mapText);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (LevelReader::StartsWith(lines[i], LevelReader::kModePrefix)) {
            LevelReader::ReadModeLine(lines[i], static_cast<int>(i) + 1, nullptr);
        }
    }
}

std::optional<std::string> LevelData::RequestLevelText(int fileNumber) {
    if (!resources) return std::nullopt;
    std::string path = "Levels/" + std::to_string(fileNumber);
    std::optional<std::string> text = resources->loadText(path);
    if (!text) text = resources->loadText(path);
    return text;
}

}  // namespace riverpop
