#pragma once
// Small helpers for reading the command line: numbers, sizes and options with values.
// Every failure is a one-line message; the caller exits with status 2.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace riverpop {

struct UsageError {
    std::string message;
};

class CommandLine {
  public:
    explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}
    bool done() const { return pos_ >= args_.size(); }
    const std::string& peek() const { return args_[pos_]; }
    std::string next() { return args_[pos_++]; }
    // The value after an option; throws UsageError when it is missing.
    std::string value(const std::string& option);

    static int parseInt(const std::string& option, const std::string& text, int min, int max);
    static uint64_t parseSeed(const std::string& option, const std::string& text);
    static float parseFloat(const std::string& option, const std::string& text, float min,
                            float max);
    // "WxH" with both sides from 16 to 16384.
    static void parseSize(const std::string& option, const std::string& text, int& w, int& h);

  private:
    std::vector<std::string> args_;
    size_t pos_ = 0;
};

}  // namespace riverpop
