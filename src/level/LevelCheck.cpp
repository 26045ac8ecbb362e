/*
 * Reads a level text into local objects and either lists what is wrong with it or describes it as
 * JSON. CheckText lets the reader report first, then checks the keyword lines and the map, and
 * sorts the findings by line. The layout filled by the reader ties each map row to its line in the
 * file, while LevelData holds the cells themselves. LevelJson uses the same reader but runs none
 * of the extra checks.
 */
#include "level/LevelCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>

#include "engine/Random.h"
#include "level/JsonText.h"
#include "level/LevelData.h"

namespace riverpop {

namespace {

constexpr int kColumns = LevelData::kColumns;
constexpr int kRows = LevelData::kRows;

// Seeded, so that `levels show` prints the same default colours every time.
constexpr uint64_t kCheckSeed = 1;

// The map is stored row by row: with 11 columns, row 2, column 3 is index 25. Nothing is
// range-checked here, so callers must keep row and col inside the map.
int Cell(const LevelData& data, int row, int col) {
    return data.map[static_cast<size_t>(col + kColumns * row)];
}

// The mode can hold a number outside the enum, which is why it is compared as an int.
bool KnownMode(ModeGame mode) {
    int m = static_cast<int>(mode);
    return m >= 0 && m <= static_cast<int>(ModeGame::Animals);
}

// The six cells around (row, col); odd rows sit half a cell to the right.
std::array<std::pair<int, int>, 6> Neighbours(int r, int c) {
    // Cell (1, 4) touches columns 4 and 5 in rows 0 and 2, while (2, 4) touches columns 3 and 4 in
    // rows 1 and 3. Cells off the map are returned too, so callers must test the bounds before
    // reading them.
    int shift = (r % 2 == 1) ? 1 : 0;
    return {{{r, c - 1},
             {r, c + 1},
             {r - 1, c - 1 + shift},
             {r - 1, c + shift},
             {r + 1, c - 1 + shift},
             {r + 1, c + shift}}};
}

// Bubbles reachable from the top row (or, on a round board, from the chicken) through
// neighbouring cells; odd rows sit half a cell to the right.
std::array<bool, LevelData::kCells> ConnectedCells(const LevelData& data, bool fromChicken) {
    std::array<bool, LevelData::kCells> seen{};
    std::deque<std::pair<int, int>> queue;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            int v = Cell(data, r, c);
            // Every chicken is a root on a round board; otherwise every filled cell of row 0 is
            // one.
            bool root =
                fromChicken ? v == static_cast<int>(BallColor::chicken) : (r == 0 && v != 0);
            if (root) {
                seen[static_cast<size_t>(c + kColumns * r)] = true;
                queue.emplace_back(r, c);
            }
        }
    }
    while (!queue.empty()) {
        auto [r, c] = queue.front();
        queue.pop_front();
        for (auto [nr, nc] : Neighbours(r, c)) {
            if (nr < 0 || nr >= kRows || nc < 0 || nc >= kColumns) continue;
            size_t index = static_cast<size_t>(nc + kColumns * nr);
            // Cells are marked when queued, not when taken out, so a bubble reached from two sides
            // enters the queue once and the search ends. Empty cells carry no connection.
            if (seen[index] || Cell(data, nr, nc) == 0) continue;
            seen[index] = true;
            queue.emplace_back(nr, nc);
        }
    }
    return seen;
}

// A round board is won when only the chicken is left. A black hole beside it always hangs
// from it, so it never falls, and no pop or fire ball takes it: only a colour bomb would.
void CheckAroundChicken(const LevelData& data, const LevelLayout& layout,
                        std::vector<LevelProblem>& problems) {
    for (const LevelLayout::MapRow& row : layout.mapRows) {
        // A row past the map's depth has a line in the file but no cells to read.
        if (row.row >= kRows) continue;
        int holes = 0;
        for (int c = 0; c < kColumns; ++c) {
            if (Cell(data, row.row, c) != static_cast<int>(BallColor::black_hole)) continue;
            // A flag rather than a count, so a hole beside two chickens still counts as one hole.
            bool touches = false;
            for (auto [nr, nc] : Neighbours(row.row, c))
                touches |= nr >= 0 && nr < kRows && nc >= 0 && nc < kColumns &&
                           Cell(data, nr, nc) == static_cast<int>(BallColor::chicken);
            holes += touches;
        }
        if (holes == 1)
            problems.push_back({row.line,
                                "a black hole (H) touches the chicken: it never falls and nothing "
                                "but a colour bomb takes it, so the chicken cannot be freed"});
        else if (holes > 1)
            problems.push_back({row.line,
                                "black holes (H) touch the chicken: they never fall and nothing "
                                "but a colour bomb takes them, so the chicken cannot be freed"});
    }
}

void CheckKeywords(const LevelData& data, const LevelLayout& layout, const BoardFields& board,
                   std::vector<LevelProblem>& problems) {
    auto add = [&](int line, std::string message) {
        problems.push_back({line, std::move(message)});
    };
    int mapRows = static_cast<int>(layout.mapRows.size());

    // A line number of 0 in the layout means the keyword was not found. Its value is then not
    // checked, which keeps one missing line from causing a second report.
    if (layout.modeLine == 0) {
        add(1, "no MODE line");
    } else if (!KnownMode(data.mode)) {
        add(layout.modeLine, "unknown mode " + std::to_string(static_cast<int>(data.mode)) +
                                 " (0 Vertical, 1 Rounded, 2 Animals)");
    }
    if (layout.sizeLine == 0) {
        add(1, "no SIZE line; the cells have no column count to be placed by");
    } else {
        if (board.maxCols != kColumns) {
            add(layout.sizeLine,
                "SIZE declares " + std::to_string(board.maxCols) + " columns; the board has 11");
        }
        // The declared height is compared with the rows the reader recorded, not with the filled
        // cells, so blank rows inside the map count.
        if (board.maxRows != mapRows) {
            add(layout.sizeLine, "SIZE declares " + std::to_string(board.maxRows) +
                                     " rows but the map has " + std::to_string(mapRows));
        }
    }
    if (layout.limitLine == 0) {
        add(1, "no LIMIT line");
    } else {
        if (board.limitType != LIMIT::MOVES) {
            add(layout.limitLine, "unknown limit kind " +
                                      std::to_string(static_cast<int>(board.limitType)) +
                                      " (0 moves)");
        }
        if (data.LimitAmount() <= 0) add(layout.limitLine, "LIMIT gives no moves");
    }
    if (layout.starsLine == 0) {
        // Both steps must rise strictly: 100/100/200 is reported as well as 200/100/300.
        add(1, "no STARS line");
    } else if (!(data.star1 < data.star2 && data.star2 < data.star3)) {
        add(layout.starsLine, "stars " + std::to_string(data.star1) + "/" +
                                  std::to_string(data.star2) + "/" + std::to_string(data.star3) +
                                  " are not ascending");
    }
}

void CheckMap(const LevelData& data, const LevelLayout& layout, const BoardFields& board,
              std::vector<LevelProblem>& problems) {
    auto add = [&](int line, std::string message) {
        problems.push_back({line, std::move(message)});
    };
    // Returning here also protects the front() call below, which needs at least one row.
    if (layout.mapRows.empty()) {
        add(1, "no map rows");
        return;
    }
    ModeGame mode = data.mode;
    for (const LevelLayout::MapRow& row : layout.mapRows) {
        if (row.cells != kColumns) {
            add(row.line,
                "row has " + std::to_string(row.cells) + " cells; the board has 11 columns");
        }
        // Rows past the 70th are already reported as beyond the map's cells.
        int cellRow = row.row + LevelCheck::kRoundedRowOffset;
        // Row 66 lands on cell row 70 and fits; row 67 would land on 71 and is reported.
        if (mode == ModeGame::Rounded && row.row < kRows && cellRow >= LevelCheck::kCellRows) {
            add(row.line, "a Rounded map starts 4 rows down: this row would be cell row " +
                              std::to_string(cellRow) + ", below the board's last (70)");
        }
    }

    // Findings about the top row are attached to the first map line.
    int firstLine = layout.mapRows.front().line;
    int chickens = 0;
    for (int v : data.map) chickens += v == static_cast<int>(BallColor::chicken);
    if (mode == ModeGame::Rounded && chickens == 0) add(1, "Rounded map has no chicken (7)");
    if (mode == ModeGame::Animals) {
        if (data.totalTargets == 0) add(1, "Animals map has no animal (8) to collect");
        // One report covers the whole row, however many animals it holds.
        for (int c = 0; c < kColumns; ++c) {
            if (Cell(data, 0, c) == static_cast<int>(BallColor::animal)) {
                add(firstLine, "an animal in the top row never falls; the level cannot be won");
                break;
            }
        }
    }
    // Specials never count as colours: a map of nothing but specials, chickens and
    // animals leaves the thrown bubbles nothing on the board to match.
    int colored = 0;
    // A random cell (6) counts as coloured here, beside the five plain colours.
    for (int v : data.map) {
        colored +=
            IsPlainColor(static_cast<BallColor>(v)) || v == static_cast<int>(BallColor::random);
    }
    if (colored == 0) {
        add(firstLine, "the map has no coloured bubble (1-6); a shot has nothing to match");
    }
    if (mode == ModeGame::Vertical) {
        bool lightOnTop = false;
        for (int c = 0; c < kColumns; ++c)
            lightOnTop |= Cell(data, 0, c) == static_cast<int>(BallColor::light);
        // A light anywhere in the top row skips this scan entirely, since it can drop the empty
        // bubbles there.
        for (int c = 0; c < kColumns && !lightOnTop; ++c) {
            if (Cell(data, 0, c) == static_cast<int>(BallColor::empty)) {
                add(firstLine,
                    "an empty bubble (E) in the top row never pops and never falls unless a "
                    "light (L) in that row drops it");
                break;
            }
        }
    }
    if (mode == ModeGame::Vertical) {
        int emptyTop = 0;
        for (int c = 0; c < kColumns; ++c) emptyTop += Cell(data, 0, c) == 0;
        // On 11 columns, five bubbles in the top row leave six gaps and are reported; six bubbles
        // leave five gaps and pass.
        if (emptyTop >= LevelCheck::kTopTargetsToWin) {
            add(firstLine, std::to_string(emptyTop) +
                               " empty top cells count as targets at once; the level is won "
                               "before the first shot");
        }
    }

    // With another column count the file's rows are not the board's rows.
    if (board.maxCols != kColumns || !KnownMode(mode)) return;
    bool fromChicken = mode == ModeGame::Rounded;
    // Without a chicken the search has no root and would call every bubble loose, burying the
    // report already made above.
    if (fromChicken && chickens == 0) return;
    if (fromChicken) CheckAroundChicken(data, layout, problems);
    std::array<bool, LevelData::kCells> connected = ConnectedCells(data, fromChicken);
    for (const LevelLayout::MapRow& row : layout.mapRows) {
        if (row.row >= kRows) continue;
        int loose = 0;
        for (int c = 0; c < kColumns; ++c) {
            size_t index = static_cast<size_t>(c + kColumns * row.row);
            // A bubble is loose when its cell is filled but the search never reached it. This
            // covers whole clusters that hang together but have no path to a root.
            loose += data.map[index] != 0 && !connected[index];
        }
        if (loose > 0) {
            bool one = loose == 1;
            add(row.line, std::to_string(loose) + (one ? " bubble is" : " bubbles are") +
                              " not connected to the " + (fromChicken ? "chicken" : "top") +
                              (one ? "; it falls" : "; they fall") + " at the first shot");
        }
    }
}

}  // namespace

std::vector<LevelProblem> LevelCheck::CheckText(std::string_view text) {
    // A description of its own: checking never disturbs a level that may be running.
    LevelData data;
    BoardFields board;
    eng::Random random(kCheckSeed);
    LevelLayout layout;
    std::vector<LevelProblem> problems;
    // The reader must run first: it fills the data, board and layout that both checks below depend
    // on.
    LevelReader::ReadFull(data, text, board, random, &problems, &layout);
    CheckKeywords(data, layout, board, problems);
    CheckMap(data, layout, board, problems);
    // The sort is stable, so findings on the same line stay in the order they were made, the
    // reader's before those of the checks.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const LevelProblem& a, const LevelProblem& b) { return a.line < b.line; });
    return problems;
}

std::string LevelCheck::LevelJson(std::string_view file, std::string_view text,
                                  std::vector<LevelProblem>* problems) {
    // A description of its own: checking never disturbs a level that may be running.
    LevelData data;
    BoardFields board;
    eng::Random random(kCheckSeed);
    // No layout is asked for, because the JSON carries no line numbers.
    LevelReader::ReadFull(data, text, board, random, problems);

    nlohmann::ordered_json level;
    level["file"] = file;
    if (KnownMode(data.mode)) {
        level["mode"] = ModeGameName(data.mode);
    } else {
        // An unknown mode is written as its number, so the bad value stays visible instead of
        // becoming an empty name.
        level["mode"] = static_cast<int>(data.mode);
    }
    // These are the board's size fields, not a measurement: the row count can differ from the
    // length of "map" below.
    level["size"] = {board.maxCols, board.maxRows};
    level["limit"] = data.LimitAmount();
    nlohmann::ordered_json colors = nlohmann::ordered_json::array();
    for (const auto& entry : data.colorsDict) colors.push_back(BallColorName(entry.second));
    level["colors"] = colors;
    level["color_limit"] = data.colors;
    level["stars"] = {data.star1, data.star2, data.star3};
    level["total_targets"] = data.totalTargets;

    // Finds the last row holding a bubble. Empty rows below it are left out, empty rows above it
    // are kept so that indexes still match, and a map without bubbles stays at -1 and gives an
    // empty list.
    int lastRow = -1;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (Cell(data, r, c) != 0) lastRow = r;
        }
    }
    nlohmann::ordered_json map = nlohmann::ordered_json::array();
    for (int r = 0; r <= lastRow; ++r) {
        nlohmann::ordered_json row = nlohmann::ordered_json::array();
        for (int c = 0; c < kColumns; ++c) row.push_back(Cell(data, r, c));
        map.push_back(row);
    }
    level["map"] = map;
    return JsonText::Line(level);
}

std::optional<int> LevelCheck::LevelFileNumber(std::string_view fileName) {
    constexpr std::string_view kExtension = ".txt";
    // The size test comes first so that substr never starts before the name, and its <= also
    // rejects a bare ".txt".
    if (fileName.size() <= kExtension.size() ||
        fileName.substr(fileName.size() - kExtension.size()) != kExtension) {
        return std::nullopt;
    }
    std::string_view stem = fileName.substr(0, fileName.size() - kExtension.size());
    // Refusing a leading zero gives each level a single file name. Nine digits are at most
    // 999999999, which fits a 32-bit int, so the sum below cannot overflow.
    if (stem.empty() || stem[0] == '0' || stem.size() > 9) return std::nullopt;
    int number = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') return std::nullopt;
        // Digits are taken from the left: "12" gives 1, then 1 * 10 + 2 = 12.
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace riverpop
