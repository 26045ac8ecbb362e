#pragma once
// Small text helpers the tests share.
#include <string>
#include <vector>

namespace riverpop::support {

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// Words as one line, for messages.
std::string Joined(const std::vector<std::string>& words);
// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace riverpop::support
