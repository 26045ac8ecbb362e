/*
 * Turns resource names such as "Levels/7" into file paths and reads the text files behind them,
 * with checks on the kind and size of file. A name goes through one resolver, which looks for a
 * mapped folder first and falls back to the assets folder; one file reader then returns either the
 * whole text or the reason there is none. Sound clips involve no disk access here: the game
 * registers them by name and gets them back as shared pointers.
 */
#include "engine/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// A lone "/" is kept, since stripping it would leave an empty path; "maps///" becomes "maps".
// resolve counts on this form because it supplies the separator itself.
std::string withoutTrailingSlash(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The error-code overload does not throw, so a path that cannot be examined simply counts as no
// directory.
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
    // Returned without a check that it exists, so a mistyped folder is not quietly replaced by
    // another candidate.
    if (!override.empty()) return override;
    std::error_code ec;
    // This link names the running program whatever the working directory. argv0 is the fallback
    // and is taken relative to the current directory; if it is empty too, the default folder is
    // used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        ec.clear();
        exe = argv0.empty() ? fs::path() : fs::absolute(fs::path(argv0), ec);
    }
    if (!exe.empty()) {
        fs::path dir = exe.parent_path();
        fs::path besideExe = dir / "assets";
        if (isDirectory(besideExe)) return besideExe.string();
        // <prefix>/bin and <prefix>/share/<app>, or as Debian installs games,
        // <prefix>/games and <prefix>/share/games/<app>.
        for (const fs::path& installed :
             {dir / ".." / "share" / fs::path(appFolder) / "assets",
              dir / ".." / "share" / "games" / fs::path(appFolder) / "assets"})
            if (isDirectory(installed)) return installed.lexically_normal().string();
    }
    return defaultAssetsDir();
}

void Resources::setFolder(std::string prefix, std::string dir) {
    folders_[withoutTrailingSlash(std::move(prefix))] = withoutTrailingSlash(std::move(dir));
}

// With "Levels" mapped to "/tmp/mine", "Levels/7" and ".txt" give "/tmp/mine/7.txt". "LevelsOld/7"
// fails the slash test and stays in the assets folder, as does plain "Levels".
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
        // bestLength ends just before the slash, so the appended rest ("/7") brings its own
        // separator.
        out.append(path.substr(bestLength));
    } else {
        out = assetsDir_;
        out += '/';
        out.append(path);
    }
    out.append(extension);
    return out;
}

Resources::TextRead Resources::readText(std::string_view path, size_t maxBytes) const {
    return readTextFile(resolve(path, ".txt"), maxBytes);
}

// stat follows links, so a link to a regular file counts; a failed stat gives false.
bool Resources::hasText(std::string_view path) const {
    struct stat st;
    return ::stat(resolve(path, ".txt").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Uses the largest unit that divides evenly, so nothing is rounded: 1048576 is "1 MB", 2048 is "2
// KB" and 1536 stays "1536 bytes".
std::string sizeText(size_t bytes) {
    constexpr size_t kMega = size_t{1} << 20, kKilo = size_t{1} << 10;
    if (bytes % kMega == 0) return std::to_string(bytes / kMega) + " MB";
    if (bytes % kKilo == 0) return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

Resources::TextRead Resources::readTextFile(const std::string& file, size_t maxBytes) {
    TextRead r;
    // Clears what was read so far, so a failed result never carries part of a text.
    auto fail = [&](TextRead::Status status, const std::string& why) {
        r.status = status;
        r.text.clear();
        r.reason = why;
        r.error = file + " " + why;
        return r;
    };
    // Non-blocking, so that opening a named pipe with no writer returns at once.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        // ENOTDIR means that a folder part of the path is really a file, so the text cannot be
        // there either.
        if (err == ENOENT || err == ENOTDIR) return fail(TextRead::Status::Missing, "is missing");
        return fail(TextRead::Status::Unreadable,
                    std::string("exists but cannot be read (") + std::strerror(err) + ")");
    }
    struct stat st;
    // Asking the open descriptor rather than the name ties the checks to the very file that is
    // read, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // Saved before close, which may overwrite errno.
        int err = errno;
        ::close(fd);
        return fail(TextRead::Status::Unreadable,
                    std::string("exists but cannot be read (") + std::strerror(err) + ")");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(TextRead::Status::NotAFile,
                    std::string("is ") + kindOf(st.st_mode) + ", not a text file");
    }
    const std::string tooLarge = "is larger than the " + sizeText(maxBytes) + " limit";
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(TextRead::Status::TooLarge, tooLarge);
    }
    // The size can change under us: read one byte past the limit to see it.
    r.text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    while (true) {
        // A steady 10-byte file has an 11-byte buffer, so the read after its last byte returns 0
        // and the buffer never grows. Growth happens only for a file that got longer, and stops at
        // one byte past the limit.
        if (got == r.text.size()) {
            if (got > maxBytes) break;
            r.text.resize(std::min(maxBytes + 1, got * 2 + 4096));
        }
        ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
        // A signal interrupted the read before any data came; that is no failure, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return fail(TextRead::Status::Unreadable,
                        std::string("exists but cannot be read (") + std::strerror(err) + ")");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) return fail(TextRead::Status::TooLarge, tooLarge);
    r.text.resize(got);
    r.status = TextRead::Status::Ok;
    return r;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    TextRead r = readText(path);
    if (!r.ok()) return std::nullopt;
    return std::move(r.text);
}

// A name used before gets the new clip; holders of the old pointer keep the old clip alive.
void Resources::registerClip(std::string name, std::shared_ptr<const AudioClip> clip) {
    clips_[std::move(name)] = std::move(clip);
}

std::shared_ptr<const AudioClip> Resources::clip(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second;
}

}  // namespace eng
