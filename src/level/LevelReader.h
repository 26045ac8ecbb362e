#pragma once
// The full reader of a level file, run by the board builder when the game scene starts.
// It fills LevelData and the board builder's size fields.
//
// The file is a list of lines: "MODE m", "SIZE cols/rows", "LIMIT kind/moves",
// "COLOR LIMIT n", "STARS a/b/c" in any order, and map rows of cells separated by single
// blanks; a cell is read by its first character, a digit or a special's letter
// (assets/Levels/FORMAT.md). A damaged file never stops the read: what cannot be read keeps its
// previous value (or is skipped) and, when a list is given, is reported with its line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/GameTypes.h"

namespace eng {
class Random;
}

namespace riverpop {

class LevelData;

struct LevelProblem {
    int line = 0;  // 1-based line of the file
    std::string message;
    bool operator==(const LevelProblem& other) const {
        return line == other.line && message == other.message;
    }
};

// The board builder's fields that the "SIZE" and "LIMIT" lines set.
struct BoardFields {
    int maxCols = 0, maxRows = 0;
    LIMIT limitType = LIMIT::MOVES;
};

// Where each kind of line was found, for the level checker.
struct LevelLayout {
    struct MapRow {
        int line = 0;
        int row = 0;    // map row, from 0
        int cells = 0;  // pieces that take a position in the row
    };
    int modeLine = 0, sizeLine = 0, limitLine = 0, colorLimitLine = 0, starsLine = 0;
    std::vector<MapRow> mapRows;
};

class LevelReader {
  public:
    static constexpr int kFileCount = 64;
    // A level is a few KB; anything far larger is not a level file.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;
    // The move limit a file may give; a value outside is pulled to the nearest end.
    static constexpr int kMinMoves = 0, kMaxMoves = 999;
    static constexpr std::string_view kModePrefix = "MODE ";
    static constexpr std::string_view kSizePrefix = "SIZE ";
    static constexpr std::string_view kLimitPrefix = "LIMIT ";
    static constexpr std::string_view kColorLimitPrefix = "COLOR LIMIT ";
    static constexpr std::string_view kStarsPrefix = "STARS ";
    // The default-colour step can only hand out this many colours.
    static constexpr int kMinColors = 2, kMaxColors = 5;

    // What a map piece stands for, chosen by its first character.
    enum class PieceKind {
        Empty,     // 0: no bubble
        Color,     // 1..5: a plain bubble, one of the level's colours
        Random,    // 6: a bubble of one of the level's colours, drawn at build time
        Chicken,   // 7
        Animal,    // 8: an Animals level's target, never a level colour
        Reserved,  // 9: names nothing yet; the cell stays empty
        Special,   // a letter: rainbow, light, cloud, black hole or empty bubble
    };
    // The letters of the special bubbles, in the order of their BallColor values.
    static constexpr std::string_view kSpecialLetters = "RLCHE";
    struct Piece {
        PieceKind kind = PieceKind::Empty;
        int value = 0;  // the map cell value
    };
    // nullopt: the piece does not start with a character the map knows.
    static std::optional<Piece> PieceFor(char first);

    // The file the full reader takes for a level: 1..48, repeating every 48 levels
    // (the remainder keeps the sign of the dividend, as written).
    static int FileNumberForLevel(int level);

    // Reads the level's file into data. A file still missing after a second request
    // leaves data as it was and returns false with a one-line message.
    static bool LoadDataFromLocal(LevelData& data, int level, BoardFields& board,
                                  eng::Random& random, std::string* error);

    // map is cleared first; colorsDict lists the colours in the order they first
    // appear, or default colours when the map has none.
    static void ReadFull(LevelData& data, std::string_view text, BoardFields& board,
                         eng::Random& random, std::vector<LevelProblem>* problems = nullptr,
                         LevelLayout* layout = nullptr);

    // Shared with the goal lookup: sets data.mode from a "MODE " line, or keeps it when
    // the value is not a number.
    static void ReadModeLine(LevelData& data, std::string_view line, int lineNumber,
                             std::vector<LevelProblem>* problems);

    // Text helpers shared by the readers and the checker. SplitLines skips a UTF-8
    // byte-order mark at the start of the text.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    static bool StartsWith(std::string_view text, std::string_view prefix);
    static std::string_view Trim(std::string_view text);
    // A decimal int32 with an optional sign and surrounding white space.
    static std::optional<int> ParseNumber(std::string_view text);
};

}  // namespace riverpop
