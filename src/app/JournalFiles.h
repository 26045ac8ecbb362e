#pragma once
// The window's journals on disk: one small file per level played, in a folder next to
// the profile, the newest few kept.
#include <string>

namespace riverpop {

class JournalFiles {
  public:
    static constexpr int kKept = 5;
    // The folder of the journals for a profile's data directory.
    static std::string Folder(const std::string& dataDir);
    // A new file's path for a play of `level` begun now (the folder is made if needed).
    static std::string NewPath(const std::string& dataDir, int level, unsigned long long play);
    // Writes the text whole (a half-written journal is never left); false with a message.
    static bool Write(const std::string& path, const std::string& text, std::string* error);
    // Removes all but the newest `keep` journals of the folder.
    static void Prune(const std::string& dataDir, int keep = kKept);
};

}  // namespace riverpop
