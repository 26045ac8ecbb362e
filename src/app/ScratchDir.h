#pragma once
// A temporary folder of the program's own, removed with everything in it when it goes.
#include <string>

namespace riverpop {

class ScratchDir {
  public:
    ScratchDir() = default;
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    // Makes a new folder /tmp/PREFIX-XXXXXX (any earlier one is removed first); false when
    // it cannot, and the path stays empty.
    bool make(const std::string& prefix);
    const std::string& path() const { return path_; }

  private:
    void remove();
    std::string path_;
};

}  // namespace riverpop
