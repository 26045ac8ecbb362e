// libFuzzer target: any bytes as a level file, through the paths the game and the checker
// take (the goal lookup's mode read, the full read, the check, the JSON of `levels show`).
// Nothing may crash, hang or read out of bounds, and each problem stays one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Random.h"
#include "level/LevelCheck.h"
#include "level/LevelData.h"
#include "level/LevelReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace riverpop;
    // The game never reads more than this much of a file.
    if (size > LevelReader::kMaxFileBytes) return -1;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    LevelData goal;
    goal.ProcesDataFromString(text);

    LevelData level;
    BoardFields board;
    eng::Random random(1);
    std::vector<LevelProblem> problems;
    LevelReader::ReadFull(level, text, board, random, &problems);
    if (level.LimitAmount() < LevelReader::kMinMoves ||
        level.LimitAmount() > LevelReader::kMaxMoves)
        std::abort();

    for (const LevelProblem& p : LevelCheck::CheckText(text))
        if (p.line < 1 || p.message.empty() || p.message.find('\n') != std::string::npos)
            std::abort();
    std::string json = LevelCheck::LevelJson("fuzz.txt", text);
    if (json.empty() || json.front() != '{' || json.find('\n') != std::string::npos) std::abort();
    return 0;
}
