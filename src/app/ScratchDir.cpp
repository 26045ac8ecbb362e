/*
 * Makes a uniquely named folder under /tmp and deletes it, with its contents, on the next make()
 * or on destruction.
 */
#include "app/ScratchDir.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

namespace riverpop {

ScratchDir::~ScratchDir() { remove(); }

bool ScratchDir::make(const std::string& prefix) {
    remove();
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> templ(pattern.begin(), pattern.end());
    templ.push_back('\0');
    if (!mkdtemp(templ.data())) return false;
    path_ = templ.data();
    return true;
}

void ScratchDir::remove() {
    if (path_.empty()) return;
    // The error_code form keeps a failed delete from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

}  // namespace riverpop
