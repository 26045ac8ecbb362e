#pragma once
// What the player did in one level, kept so that the play can be seen again: the level,
// the seed the level was played with, and every throw, swap, boost and accepted offer
// with the game frame it came in, in the form `riverpop sim` reads (one option a line).
// A player's odd game becomes a test by copying the file.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

namespace riverpop {

class Journal {
  public:
    struct Event {
        int64_t frame = -1;  // game frames since the level was loaded; -1: untimed
        std::string option;  // "--shot", "--swap", "--boost", "--continue", "--start"
        std::string value;
    };

    // Keeps journals at all (the window and the simulator do; a bare test scene does not).
    bool recording = false;
    // The seed of the first level played; later levels draw theirs from the game's source.
    uint64_t firstSeed = 1;
    bool firstSeedUsed = false;

    int level = 0;
    uint64_t seed = 0;
    std::vector<Event> events;
    // Raised on every change, so that a writer knows when to write.
    uint64_t revision = 0;

    // A level starts: the game's random source is seeded afresh and the seed recorded.
    void Begin(eng::Scene& scene, int levelNumber);
    void Add(const eng::Scene& scene, std::string option, std::string value = {});
    // Untimed: the moment is the game's own (an offer accepted as soon as it is shown).
    void AddUntimed(std::string option, std::string value = {});

    // The journal as text, and the options it holds read back (comments and blank lines
    // skipped; each line an option and its value). False with a message for a damaged file.
    std::string Text() const;
    static bool Options(const std::string& text, std::vector<std::string>& args,
                        std::string* error);
    static std::string Shot(float x, float y);
    // The frame an action taken now belongs to: the current one inside a game frame, the
    // next one between frames (where the simulator acts).
    int64_t FrameOf(const eng::Scene& scene) const;
    // Levels begun so far: a writer starts a new file for each.
    uint64_t plays = 0;

  private:
    uint64_t startFrame_ = 0;
};

}  // namespace riverpop
