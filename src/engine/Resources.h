#pragma once
// Loads what the game reads from its assets folder: text resources ("Levels/7" is
// Levels/7.txt), sprites (sprites/NAME.svg) and sound clips registered by the game.
#include <cstddef>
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
    // installed one (share/<appFolder>/assets beside bin/, or share/games/<appFolder>/assets
    // beside games/ as Debian installs games), else the source tree's (a development build).
    static std::string locateAssets(const std::string& argv0, const std::string& override,
                                    std::string_view appFolder);

    const std::string& assetsDir() const { return assetsDir_; }
    // Maps a resource folder elsewhere, e.g. "Levels" to a designer's own folder.
    void setFolder(std::string prefix, std::string dir);

    // What reading a text gave: the text, or why there is none.
    struct TextRead {
        enum class Status { Ok, Missing, NotAFile, TooLarge, Unreadable };
        Status status = Status::Missing;
        std::string text;
        std::string reason;  // unless Ok: what is wrong ("is missing", "is a named pipe, ...")
        std::string error;   // the file's name, then the reason
        bool ok() const { return status == Status::Ok; }
    };
    static constexpr size_t kTextLimit = size_t{1} << 20;

    // "Levels/7" reads <Levels folder>/7.txt: only a regular file (a link to a device
    // never ends, a named pipe blocks) and at most maxBytes of it.
    TextRead readText(std::string_view path, size_t maxBytes = kTextLimit) const;
    static TextRead readTextFile(const std::string& file, size_t maxBytes = kTextLimit);
    // Whether "Levels/7" names a regular file, without reading it (counting what is there).
    bool hasText(std::string_view path) const;
    // The text, or nullopt for any of the reasons readText gives.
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
