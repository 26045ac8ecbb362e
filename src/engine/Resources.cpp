#include "engine/Resources.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// sprite() lives in Sprite.cpp, next to the SVG loading it needs.

// The build sets it to the source tree's assets.
#ifndef ENG_DEFAULT_ASSETS_DIR
#define ENG_DEFAULT_ASSETS_DIR "assets"
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string withoutTrailingSlash(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

Resources::Resources(std::string assetsDir)
    : assetsDir_(withoutTrailingSlash(std::move(assetsDir))) {}

std::string Resources::defaultAssetsDir() { return ENG_DEFAULT_ASSETS_DIR; }

std::string Resources::locateAssets(const std::string& argv0, const std::string& override,
                                    std::string_view appFolder) {
    if (!override.empty()) return override;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        ec.clear();
        exe = argv0.empty() ? fs::path() : fs::absolute(fs::path(argv0), ec);
    }
    if (!exe.empty()) {
        fs::path dir = exe.parent_path();
        fs::path besideExe = dir / "assets";
        if (isDirectory(besideExe)) return besideExe.string();
        fs::path installed = dir / ".." / "share" / fs::path(appFolder) / "assets";
        if (isDirectory(installed)) return installed.lexically_normal().string();
    }
    return defaultAssetsDir();
}

void Resources::setFolder(std::string prefix, std::string dir) {
    folders_[withoutTrailingSlash(std::move(prefix))] = withoutTrailingSlash(std::move(dir));
}

std::string Resources::resolve(std::string_view path, std::string_view extension) const {
    // The longest mapped folder that the path lies in wins.
    const std::string* bestDir = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, dir] : folders_) {
        bool inside = path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
                      path[prefix.size()] == '/';
        if (inside && prefix.size() >= bestLength) {
            bestDir = &dir;
            bestLength = prefix.size();
        }
    }
    std::string out;
    if (bestDir) {
        out = *bestDir;
        out.append(path.substr(bestLength));
    } else {
        out = assetsDir_;
        out += '/';
        out.append(path);
    }
    out.append(extension);
    return out;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    std::string file = resolve(path, ".txt");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    // A directory opens but does not read; it is no text resource.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return text;
}

void Resources::registerClip(std::string name, std::shared_ptr<const AudioClip> clip) {
    clips_[std::move(name)] = std::move(clip);
}

std::shared_ptr<const AudioClip> Resources::clip(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second;
}

}  // namespace eng
