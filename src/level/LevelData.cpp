#include "level/LevelData.h"

#include "engine/Resources.h"
#include "level/LevelReader.h"

namespace riverpop {

void LevelData::SetLimitAmount(float value) {
    limitAmount = value;
    if (limitAmount < 0) limitAmount = 0;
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
            LevelReader::ReadModeLine(*this, lines[i], static_cast<int>(i) + 1, nullptr);
        }
    }
}

std::optional<std::string> LevelData::RequestLevelText(int fileNumber) const {
    if (!resources_) return std::nullopt;
    std::string path = "Levels/" + std::to_string(fileNumber);
    std::optional<std::string> text = resources_->loadText(path);
    if (!text) text = resources_->loadText(path);
    return text;
}

}  // namespace riverpop
