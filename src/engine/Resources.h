#pragma once
// Loads what the game reads from its assets folder: text resources ("Levels/7" is
// Levels/7.txt), sprites (sprites/NAME.svg) and sound clips registered by the game.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

class Sprite;
struct AudioClip;

class Resources {
  public:
    explicit Resources(std::string assetsDir = defaultAssetsDir());
    // The source tree's assets, or those next to the executable / installed.
    static std::string defaultAssetsDir();
    // Picks --assets when given, else the folder next to the executable, else the
    // installed one (share/<appFolder>/assets beside bin/), else the source tree's.
    static std::string locateAssets(const std::string& argv0, const std::string& override,
                                    std::string_view appFolder);

    const std::string& assetsDir() const { return assetsDir_; }
    // Maps a resource folder elsewhere, e.g. "Levels" to a designer's own folder.
    void setFolder(std::string prefix, std::string dir);

    // "Levels/7" reads <Levels folder>/7.txt. Absent: nullopt.
    std::optional<std::string> loadText(std::string_view path) const;
    std::string resolve(std::string_view path, std::string_view extension) const;

    // sprites/NAME.svg, loaded once and shared; a missing file gives a placeholder sprite
    // (and one line on stderr) rather than a crash.
    std::shared_ptr<Sprite> sprite(std::string_view name);
    void registerClip(std::string name, std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip(std::string_view name) const;

  private:
    std::string assetsDir_;
    std::unordered_map<std::string, std::string> folders_;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace eng
