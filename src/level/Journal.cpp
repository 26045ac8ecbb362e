/*
 * Records one level's play as command options and turns that record to and from text. Begin clears
 * the events and fixes the seed and start frame; Add then stamps each action relative to that
 * frame, and Text writes the result with its level and seed. Options splits such text into
 * arguments without touching a Journal. Begin and both add calls do nothing unless recording is
 * set.
 */
#include "level/Journal.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/Scene.h"

namespace riverpop {

void Journal::Begin(eng::Scene& scene, int levelNumber) {
    if (!recording) return;
    // A later seed must be drawn before setSeed below restarts the same source.
    seed = firstSeedUsed ? scene.random().next() : firstSeed;
    firstSeedUsed = true;
    // Seeded at the load, so that the level plays the same whatever was drawn before it.
    scene.random().setSeed(seed);
    level = levelNumber;
    events.clear();
    startFrame_ = scene.frameCount();
    ++plays;
    ++revision;
}

int64_t Journal::FrameOf(const eng::Scene& scene) const {
    // With a start at frame 100, an action inside frame 130 gets 30, and one made after that frame
    // has ended gets 31.
    return static_cast<int64_t>(scene.frameCount() - startFrame_) + (scene.inFrame() ? 0 : 1);
}

void Journal::Add(const eng::Scene& scene, std::string option, std::string value) {
    if (!recording) return;
    // Play begins once: the last picture closed before it (the level's picture, then its
    // tip) is the moment.
    if (option == "--start")
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [](const Event& e) { return e.option == "--start"; }),
                     events.end());
    events.push_back({FrameOf(scene), std::move(option), std::move(value)});
    ++revision;
}

void Journal::AddUntimed(std::string option, std::string value) {
    if (!recording) return;
    // The -1 makes Text leave out the --at prefix.
    events.push_back({-1, std::move(option), std::move(value)});
    ++revision;
}

std::string Journal::Shot(float x, float y) {
    // Nine decimals: the aim is given back exactly as it was thrown.
    char buf[64];
    // Nine significant digits are enough to bring any finite float back unchanged; %g needs the
    // widening to double.
    std::snprintf(buf, sizeof buf, "%.9g,%.9g", static_cast<double>(x), static_cast<double>(y));
    return buf;
}

std::string Journal::Text() const {
    std::ostringstream out;
    out << "# Riverpop journal: level " << level << ", seed " << seed << ".\n"
        << "# Replay: riverpop replay FILE [--headless]; or riverpop sim with these options.\n"
        << "# --at F: the game frame (since the level was loaded) the next step came in.\n"
        << "--level " << level << "\n"
        << "--seed " << seed << "\n";
    for (const Event& e : events) {
        if (e.frame >= 0) out << "--at " << e.frame << " ";
        out << e.option;
        if (!e.value.empty()) out << " " << e.value;
        out << "\n";
    }
    return out.str();
}

bool Journal::Options(const std::string& text, std::vector<std::string>& args, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string w;
        bool any = false;
        while (words >> w) {
            // Only the first word must start with "--", so a value such as "-0.5,1" passes. On
            // failure, args keeps the words of the earlier lines.
            if (!any && w.rfind("--", 0) != 0) {
                if (error)
                    *error =
                        "line " + std::to_string(number) + ": expected an option, got '" + w + "'";
                return false;
            }
            any = true;
            args.push_back(w);
        }
    }
    return true;
}

}  // namespace riverpop
