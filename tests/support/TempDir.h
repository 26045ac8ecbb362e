#pragma once
// A fresh directory under /tmp for one test, removed with everything in it.
#include <string>

namespace riverpop::support {

class TempDir {
  public:
    explicit TempDir(const char* prefix = "riverpop-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace riverpop::support
