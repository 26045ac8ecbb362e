#include "app/ProfileCommand.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/Store.h"

namespace riverpop {

namespace {

constexpr const char* kUsage = "usage: riverpop profile [--data-dir DIR]";

int UsageError(std::ostream& err, const std::string& message) {
    err << "profile: " << message << " (" << kUsage << ")\n";
    return 2;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;                          // overlong
    if (n == 3 && c == 0xE0 && byte(i + 1) < 0xA0) return 0;   // overlong
    if (n == 3 && c == 0xED && byte(i + 1) >= 0xA0) return 0;  // surrogate
    if (n == 4 && c == 0xF0 && byte(i + 1) < 0x90) return 0;   // overlong
    if (n == 4 && (c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90))) return 0;
    return n;
}

// A JSON string. Bytes that are not UTF-8 (a damaged value) become U+FFFD, so the output
// always parses.
void WriteJsonString(std::ostream& out, std::string_view s) {
    out << '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out << "\\\"";
                ++i;
                continue;
            case '\\':
                out << "\\\\";
                ++i;
                continue;
            case '\b':
                out << "\\b";
                ++i;
                continue;
            case '\f':
                out << "\\f";
                ++i;
                continue;
            case '\n':
                out << "\\n";
                ++i;
                continue;
            case '\r':
                out << "\\r";
                ++i;
                continue;
            case '\t':
                out << "\\t";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out << buf;
            ++i;
            continue;
        }
        size_t n = Utf8Length(s, i);
        if (n == 0) {
            out << "\\ufffd";
            ++i;
        } else {
            out << s.substr(i, n);
            i += n;
        }
    }
    out << '"';
}

void WriteValue(std::ostream& out, const eng::Store::Entry& e) {
    switch (e.type) {
        case eng::Store::Type::Int:
            out << e.intValue;
            break;
        case eng::Store::Type::Float: {
            // JSON has no NaN or infinity.
            if (!std::isfinite(e.floatValue)) {
                out << "null";
                break;
            }
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(e.floatValue));
            out << buf;
            break;
        }
        case eng::Store::Type::String:
            WriteJsonString(out, e.stringValue);
            break;
    }
}

}  // namespace

int RunProfileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    bool dirGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage << "\n";
            return 0;
        }
        if (a == "--data-dir") {
            if (i + 1 >= args.size()) return UsageError(err, "--data-dir needs a directory");
            dir = args[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            dir = a.substr(std::string_view("--data-dir=").size());
        } else if (!a.empty() && a[0] == '-') {
            return UsageError(err, "unknown option " + a);
        } else {
            return UsageError(err, "unexpected argument " + a);
        }
        if (dir.empty()) return UsageError(err, "--data-dir needs a directory");
        dirGiven = true;
    }
    if (!dirGiven) dir = eng::Store::defaultDataDir();

    // Looking must not create: a mistyped directory would otherwise gain an empty profile.
    std::error_code ec;
    std::filesystem::path file = std::filesystem::path(dir) / eng::Store::kFileName;
    if (!std::filesystem::exists(file, ec)) {
        if (dirGiven && !std::filesystem::exists(dir, ec))
            err << "profile: " << dir << " does not exist; no profile there\n";
        else if (dirGiven && !std::filesystem::is_directory(dir, ec))
            err << "profile: " << dir << " is not a directory; no profile there\n";
        out << "{}\n";
        return 0;
    }

    std::unique_ptr<eng::Store> store = eng::Store::open(dir, err);
    out << '{';
    bool first = true;
    for (const eng::Store::Entry& e : store->entries()) {
        if (!first) out << ", ";
        first = false;
        WriteJsonString(out, e.key);
        out << ": ";
        WriteValue(out, e);
    }
    out << "}\n";
    return 0;
}

}  // namespace riverpop
