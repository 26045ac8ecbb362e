/*
 * Turns the text of a level file into the map, colours, limits and board size. ReadFull walks the
 * lines once and sends each by its prefix to a keyword branch or else to MapRowReader, which
 * writes cells and collects colours. Default colours and the target count need the whole map, so
 * they follow the loop. Problems go to a Reporter and do not stop the read. Lines and parts are
 * views into the caller's text or a local string, so that storage has to outlive them.
 */
#include "level/LevelReader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/Random.h"
#include "level/LevelData.h"

namespace riverpop {

namespace {

// Indexed by digit. New piece kinds go here (and, for letters, in PieceFor).
constexpr LevelReader::PieceKind kDigitKinds[10] = {
    LevelReader::PieceKind::Empty,  LevelReader::PieceKind::Color,
    LevelReader::PieceKind::Color,  LevelReader::PieceKind::Color,
    LevelReader::PieceKind::Color,  LevelReader::PieceKind::Color,
    LevelReader::PieceKind::Random, LevelReader::PieceKind::Chicken,
    LevelReader::PieceKind::Animal, LevelReader::PieceKind::Reserved,
};

// AddDefaultColors hands out yellow and red first, so these three are what is left to draw.
// kMaxColors is 2 + 3 = 5 and has to change together with this list.
constexpr BallColor kDefaultExtraColors[] = {BallColor::blue, BallColor::green, BallColor::violet};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// word must not be empty, or pos would stop advancing. Taking "LIMIT" out of "LIMIT 0/25" leaves "
// 0/25", whose blank the callers trim.
std::string RemoveAll(std::string_view text, std::string_view word) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t found = text.find(word, pos);
        if (found == std::string_view::npos) break;
        out.append(text.substr(pos, found - pos));
        pos = found + word.size();
    }
    if (pos < text.size()) out.append(text.substr(pos));
    return out;
}

// One separator more means one part more, so the result has at least one entry: empty text gives a
// single empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Quoted for a message; long or odd pieces are cut so one line stays one line.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    size_t n = 0;
    for (char c : text) {
        if (++n > 12) {
            out += "...";
            break;
        }
        // The cast makes bytes from 0x80 up compare as large values, so UTF-8 text is not turned
        // into question marks where char is signed.
        out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
    return out + "\"";
}

// Lets the parsing code report without asking whether anyone listens: with a null list, add does
// nothing. The list belongs to the caller.
class Reporter {
  public:
    explicit Reporter(std::vector<LevelProblem>* problems) : problems_(problems) {}
    void add(int line, std::string message) const {
        if (problems_) problems_->push_back({line, std::move(message)});
    }
    bool active() const { return problems_ != nullptr; }

  private:
    std::vector<LevelProblem>* problems_;
};

// The "/"-separated values after a keyword. Fewer than `needed` parts: nullopt, and the
// caller keeps every old value.
std::optional<std::vector<std::string_view>> KeywordParts(std::string_view value,
                                                          std::string_view keyword, size_t needed,
                                                          const char* form, int line,
                                                          const Reporter& report) {
    std::vector<std::string_view> parts = Split(value, '/');
    if (parts.size() < needed) {
        report.add(line, std::string(keyword) + " needs " + form + "; line ignored");
        return std::nullopt;
    }
    if (parts.size() > needed) {
        report.add(line, std::string(keyword) + " has " + std::to_string(parts.size()) +
                             " parts; only the first " + std::to_string(needed) + " are read");
    }
    return parts;
}

// Stores the number in `field` or reports it and keeps the old value.
bool ReadValue(std::string_view text, std::string_view what, int line, const Reporter& report,
               int& field) {
    // field is written only after the whole text has parsed, so the parts of one line succeed or
    // fail separately: "SIZE 9/x" sets the columns and keeps the rows.
    std::optional<int> value = LevelReader::ParseNumber(text);
    if (!value) {
        report.add(line, std::string(what) + " " + Quote(LevelReader::Trim(text)) +
                             " is not a number; the old value stays");
        return false;
    }
    field = *value;
    return true;
}

bool HoldsColor(const LevelData& data, BallColor color) {
    for (const auto& entry : data.colorsDict) {
        if (entry.second == color) return true;
    }
    return false;
}

// Keys 0 and 1 are fixed; each further key draws until it hits a colour not yet held. count must
// not exceed 5: with four extras wanted and three on offer, the inner loop would not end. ReadFull
// clamps it first.
void AddDefaultColors(LevelData& data, int count, eng::Random& random) {
    data.colorsDict[0] = BallColor::yellow;
    data.colorsDict[1] = BallColor::red;
    for (int j = 0; j < count - 2; ++j) {
        BallColor candidate = BallColor::yellow;
        while (HoldsColor(data, candidate)) {
            candidate = kDefaultExtraColors[random.range(
                0, static_cast<int>(std::size(kDefaultExtraColors)))];
        }
        data.colorsDict[j + 2] = candidate;
    }
}

// Shares colorCounter with ReadFull, so colour keys go on counting from one row to the next. It
// holds references only and must not outlive that call.
struct MapRowReader {
    const Reporter& report;
    LevelData& data;
    BoardFields& board;
    int& colorCounter;

    // Returns the pieces that take a position, or -1 when the line holds no cell at all
    // (it is then not a map row).
    int read(std::string_view line, int lineNumber, int row) {
        std::vector<std::string_view> pieces = Split(line, ' ');
        int position = 0;
        bool anyCell = false;
        bool emptyPiece = false, beyond = false, reserved = false;
        // Each kind of trouble is gathered over the row and reported at most once, after the loop.
        // The two strings keep the first piece concerned.
        std::string unreadable, wide;
        for (std::string_view raw : pieces) {
            std::string_view piece = LevelReader::Trim(raw);
            if (piece.empty()) {
                // An empty piece takes no position: with two blanks between them, 1 and 2 still
                // land in neighbouring columns.
                emptyPiece = true;
                continue;
            }
            // From here the piece owns its column even if it proves unreadable or reserved, so the
            // cells after it do not move left.
            int i = position++;
            // raw cannot be empty here, because its trimmed form is not. The untrimmed first
            // character decides, so a tab before a digit makes the piece unreadable.
            std::optional<LevelReader::Piece> kind = LevelReader::PieceFor(raw[0]);
            if (!kind) {
                if (unreadable.empty()) unreadable = Quote(raw);
                continue;
            }
            anyCell = true;
            if (piece.size() > 1 && wide.empty()) wide = Quote(piece);
            if (kind->kind == LevelReader::PieceKind::Reserved) {
                reserved = true;
                continue;
            }
            // maxCols is the value in force now, so a SIZE line affects only the rows after it.
            // With 11 columns, piece 3 of row 2 lands at 3 + 11 * 2 = 25. The sum is 64-bit
            // because the file may give a huge or negative maxCols.
            int64_t index = i + static_cast<int64_t>(board.maxCols) * row;
            if (index < 0 || index >= LevelData::kCells) {
                beyond = true;
                continue;
            }
            if (kind->kind == LevelReader::PieceKind::Color) {
                BallColor color = static_cast<BallColor>(kind->value);
                // Keys follow first appearance: a map that opens with "3 1 3" gives key 0 to
                // colour 3 and key 1 to colour 1.
                if (!HoldsColor(data, color)) data.colorsDict[colorCounter++] = color;
            }
            data.map[static_cast<size_t>(index)] = kind->value;
        }
        if (!anyCell) {
            report.add(lineNumber, "line is neither a keyword line nor a map row; skipped");
            return -1;
        }
        if (emptyPiece) {
            report.add(lineNumber, "empty cell (two blanks in a row or a trailing blank) skipped");
        }
        if (!unreadable.empty()) {
            report.add(lineNumber, "cell " + unreadable +
                                       " starts with neither a digit 0-8 nor a letter R L C H E; "
                                       "left empty");
        }
        if (!wide.empty()) {
            report.add(lineNumber,
                       "cell " + wide + " is more than one character; only the first is read");
        }
        if (reserved) report.add(lineNumber, "digit 9 names no bubble; cell left empty");
        if (beyond) report.add(lineNumber, "cells beyond the map's 770 are ignored");
        return position;
    }
};

}  // namespace

// A letter's value is its index in kSpecialLetters added to rainbow, so 'C' at index 2 becomes
// rainbow + 2. A digit is its own value, and the table only adds the kind.
std::optional<LevelReader::Piece> LevelReader::PieceFor(char first) {
    size_t letter = kSpecialLetters.find(first);
    if (first != '\0' && letter != std::string_view::npos) {
        return Piece{PieceKind::Special,
                     static_cast<int>(BallColor::rainbow) + static_cast<int>(letter)};
    }
    if (first < '0' || first > '9') return std::nullopt;
    int digit = first - '0';
    return Piece{kDigitKinds[digit], digit};
}

// Taking 1 off before the remainder and adding it back keeps the last file reachable: level
// kFileCount maps to itself and the next level to 1. Level 0 gives -1 + 1 = 0.
int LevelReader::FileNumberForLevel(int level) {
    // In 64 bits so that level INT_MIN cannot overflow.
    return static_cast<int>((static_cast<int64_t>(level) - 1) % kFileCount + 1);
}

bool LevelReader::LoadDataFromLocal(LevelData& data, int level, BoardFields& board,
                                    eng::Random& random, std::string* error) {
    int file = FileNumberForLevel(level);
    std::string why;
    std::optional<std::string> text = data.RequestLevelText(file, &why);
    if (!text) {
        if (error) *error = "Level " + std::to_string(level) + " cannot start: its file " + why;
        return false;
    }
    ReadFull(data, *text, board, random);
    return true;
}

void LevelReader::ReadModeLine(LevelData& data, std::string_view line, int lineNumber,
                               std::vector<LevelProblem>* problems) {
    int mode = static_cast<int>(data.mode);
    if (ReadValue(RemoveAll(line, "MODE"), "MODE", lineNumber, Reporter(problems), mode)) {
        data.mode = static_cast<ModeGame>(mode);
    }
}

// A field whose line is absent keeps what the previous level left in it; colorsDict, map,
// totalTargets and the layout are rebuilt on every call. When a keyword occurs twice, the later
// readable value wins.
void LevelReader::ReadFull(LevelData& data, std::string_view text, BoardFields& board,
                           eng::Random& random, std::vector<LevelProblem>* problems,
                           LevelLayout* layout) {
    Reporter report(problems);
    LevelLayout scratch;
    // Line positions are recorded even when the caller wants no layout, because the default-colour
    // step below looks at colorLimitLine.
    LevelLayout& where = layout ? *layout : scratch;
    where = LevelLayout{};

    data.colorsDict.clear();
    // Cleared so that a short file does not inherit the previous level's lower rows.
    data.map.fill(0);
    int colorCounter = 0;
    int row = 0;
    MapRowReader rowReader{report, data, board, colorCounter};

    std::vector<std::string_view> lines = SplitLines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        int lineNumber = static_cast<int>(n) + 1;
        if (StartsWith(line, kModePrefix)) {
            where.modeLine = lineNumber;
            ReadModeLine(data, line, lineNumber, problems);
        } else if (StartsWith(line, kSizePrefix)) {
            where.sizeLine = lineNumber;
            // A named local, because the parts are views into it and are used until the end of the
            // branch. The LIMIT and STARS branches do the same.
            std::string value = RemoveAll(line, "SIZE");
            if (auto parts =
                    KeywordParts(Trim(value), "SIZE", 2, "columns/rows", lineNumber, report)) {
                ReadValue((*parts)[0], "SIZE columns", lineNumber, report, board.maxCols);
                ReadValue((*parts)[1], "SIZE rows", lineNumber, report, board.maxRows);
            }
        } else if (StartsWith(line, kLimitPrefix)) {
            where.limitLine = lineNumber;
            std::string value = RemoveAll(line, "LIMIT");
            if (auto parts =
                    KeywordParts(Trim(value), "LIMIT", 2, "kind/moves", lineNumber, report)) {
                int kind = static_cast<int>(board.limitType);
                if (ReadValue((*parts)[0], "LIMIT kind", lineNumber, report, kind)) {
                    board.limitType = static_cast<LIMIT>(kind);
                }
                int moves = 0;
                if (ReadValue((*parts)[1], "LIMIT moves", lineNumber, report, moves)) {
                    if (moves < kMinMoves) {
                        report.add(lineNumber, "LIMIT moves " + std::to_string(moves) +
                                                   " is negative; read as 0");
                    } else if (moves > kMaxMoves) {
                        report.add(lineNumber, "LIMIT moves " + std::to_string(moves) +
                                                   " is above " + std::to_string(kMaxMoves) +
                                                   "; read as " + std::to_string(kMaxMoves));
                    }
                    data.SetLimitAmount(std::clamp(moves, kMinMoves, kMaxMoves));
                }
            }
        } else if (StartsWith(line, kColorLimitPrefix)) {
            where.colorLimitLine = lineNumber;
            // The whole phrase is removed: taking out "LIMIT" alone would leave "COLOR" in front
            // of the number and the parse would fail.
            ReadValue(RemoveAll(line, "COLOR LIMIT"), "COLOR LIMIT", lineNumber, report,
                      data.colors);
        } else if (StartsWith(line, kStarsPrefix)) {
            where.starsLine = lineNumber;
            std::string value = RemoveAll(line, "STARS");
            if (auto parts = KeywordParts(Trim(value), "STARS", 3, "three scores a/b/c", lineNumber,
                                          report)) {
                ReadValue((*parts)[0], "STARS 1", lineNumber, report, data.star1);
                ReadValue((*parts)[1], "STARS 2", lineNumber, report, data.star2);
                ReadValue((*parts)[2], "STARS 3", lineNumber, report, data.star3);
            }
        } else if (Trim(line).empty()) {
            // The empty piece after the file's final line break is no blank line.
            bool finalBreak = n + 1 == lines.size() && line.empty();
            if (!finalBreak) report.add(lineNumber, "blank line skipped");
        } else {
            // row counts accepted map rows, not lines, so a keyword, blank or unknown line between
            // two rows leaves no gap in the map.
            int cells = rowReader.read(line, lineNumber, row);
            if (cells >= 0) {
                where.mapRows.push_back({lineNumber, row, cells});
                ++row;
            }
        }
    }

    if (data.colorsDict.empty()) {
        // data.colors may still be 0 or hold the previous level's count. The clamp turns 0 into 2
        // and 9 into 5.
        int count = std::clamp(data.colors, kMinColors, kMaxColors);
        if (where.colorLimitLine == 0) {
            report.add(1, "the map has no coloured cell and no COLOR LIMIT line; playing with " +
                              std::to_string(count) + " default colours");
        } else if (count != data.colors) {
            report.add(where.colorLimitLine,
                       "COLOR LIMIT " + std::to_string(data.colors) +
                           " is outside 2..5 and the map has no coloured cell; playing with " +
                           std::to_string(count) + " default colours");
        }
        AddDefaultColors(data, count, random);
    }

    // Counting the finished map, not the pieces read, leaves out animals beyond the last cell or
    // overwritten by a later row.
    data.totalTargets = static_cast<int>(
        std::count(data.map.begin(), data.map.end(), static_cast<int32_t>(BallColor::animal)));
}

std::vector<std::string_view> LevelReader::SplitLines(std::string_view text) {
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of
    // the first line, which would otherwise no longer start with its keyword.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (StartsWith(text, kBom)) text.remove_prefix(kBom.size());
    return Split(text, '\n');
}

bool LevelReader::StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view LevelReader::Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Only digits may follow the sign: "-", "1 2" and "1.5" all give nullopt.
std::optional<int> LevelReader::ParseNumber(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // 2147483648 is let through because it is valid after a minus sign; the check after the
        // loop rejects it when positive. Stopping here also keeps value * 10 far inside 64 bits,
        // however many digits follow.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace riverpop
