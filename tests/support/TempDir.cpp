/*
 * Makes a uniquely named directory and deletes its whole tree on destruction.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace riverpop::support {

TempDir::TempDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable string.
    if (const char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing from a destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace riverpop::support
