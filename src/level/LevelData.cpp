/*
 * Looks up a level's goal by fetching its text and applying just the mode lines, which overwrites
 * the shared mode and empties colorsDict; the full reader fetches its text through the same
 * RequestLevelText.
 */
#include "level/LevelData.h"

#include <algorithm>
#include <climits>

#include "engine/Resources.h"
#include "level/LevelReader.h"

namespace riverpop {

void LevelData::SetLimitAmount(int64_t value) {
    // The clamp works in 64 bits before the cast narrows the value, so 3000000000 becomes
    // 2147483647 instead of wrapping.
    limitAmount = static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

Target LevelData::GetTarget(int levelNumber) {
    if (!LoadLevel(levelNumber)) {
        int file = LevelReader::FileNumberForLevel(levelNumber);
        if (file != levelNumber) LoadLevel(file);
    }
    // When neither file can be read, mode still holds its earlier value, and that is what comes
    // back.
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
            // The null list drops any reports. With several mode lines the last readable one wins.
            LevelReader::ReadModeLine(*this, lines[i], static_cast<int>(i) + 1, nullptr);
        }
    }
}

std::optional<std::string> LevelData::RequestLevelText(int fileNumber, std::string* error) const {
    std::string path = "Levels/" + std::to_string(fileNumber);
    if (!resources_) {
        if (error) *error = path + " has no resources to be read from";
        return std::nullopt;
    }
    eng::Resources::TextRead read = resources_->readText(path, LevelReader::kMaxFileBytes);
    if (read.status == eng::Resources::TextRead::Status::Missing)
        read = resources_->readText(path, LevelReader::kMaxFileBytes);
    if (!read.ok()) {
        if (error) *error = read.error;
        return std::nullopt;
    }
    return std::move(read.text);
}

}  // namespace riverpop
