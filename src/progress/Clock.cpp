#include "progress/Clock.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace riverpop {

namespace {

// ---- dates ------------------------------------------------------------------------------

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm), so
// no time-zone or locale setting takes part in the arithmetic.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t CivilSeconds(int64_t y, int mo, int d, int h, int mi, int s) {
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

struct Civil {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Years before the epoch cannot be a real exit time (the smallest date-time, year 1,
// stands for "never"); years past 9999 do not fit the formats.
bool Valid(const Civil& c) {
    return c.year >= 1970 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
           c.day <= DaysInMonth(c.year, c.month) && c.hour >= 0 && c.hour <= 23 && c.minute >= 0 &&
           c.minute <= 59 && c.second >= 0 && c.second <= 59;
}

// A local wall-clock time to seconds since the epoch; negative when the C library cannot
// place it.
double LocalToEpoch(const Civil& c) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    t.tm_isdst = -1;
    std::time_t r = std::mktime(&t);
    if (r == static_cast<std::time_t>(-1)) return -1;
    return static_cast<double>(r);
}

class Cursor {
  public:
    explicit Cursor(const std::string& s) : s_(s) {}
    bool done() const { return i_ >= s_.size(); }
    char peek() const { return done() ? '\0' : s_[i_]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    void skipSpaces() {
        while (!done() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Up to maxDigits decimal digits; digits counts how many were read.
    bool number(int& value, int& digits, int maxDigits) {
        value = 0;
        digits = 0;
        while (!done() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            value = value * 10 + (s_[i_] - '0');
            ++digits;
            ++i_;
        }
        return digits > 0 &&
               !(digits == maxDigits && std::isdigit(static_cast<unsigned char>(peek())));
    }
    bool fixed(int& value, int width) {
        int digits = 0;
        return number(value, digits, width) && digits == width;
    }
    // Exactly `width` digits, whatever follows ("+0100": hours, then minutes).
    bool exactly(int& value, int width) {
        value = 0;
        for (int k = 0; k < width; ++k, ++i_) {
            if (done() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return false;
            value = value * 10 + (s_[i_] - '0');
        }
        return true;
    }
    // Case-insensitive literal.
    bool word(const char* w) {
        size_t j = i_;
        for (const char* p = w; *p; ++p, ++j) {
            if (j >= s_.size() || std::tolower(static_cast<unsigned char>(s_[j])) !=
                                      std::tolower(static_cast<unsigned char>(*p)))
                return false;
        }
        i_ = j;
        return true;
    }

  private:
    const std::string& s_;
    size_t i_ = 0;
};

std::string Trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// "2026-12-23T05:30:00+01:00" (also "Z", "+0100", a fraction of a second, a space for
// the "T"); without an offset it is local time.
double ParseIso(const std::string& text) {
    Cursor c(text);
    Civil t;
    if (!c.fixed(t.year, 4) || !c.take('-') || !c.fixed(t.month, 2) || !c.take('-') ||
        !c.fixed(t.day, 2))
        return -1;
    if (!c.take('T') && !c.take('t') && !c.take(' ')) return -1;
    if (!c.fixed(t.hour, 2) || !c.take(':') || !c.fixed(t.minute, 2) || !c.take(':') ||
        !c.fixed(t.second, 2))
        return -1;
    if (c.take('.') || c.take(',')) {
        int frac = 0, digits = 0;
        if (!c.number(frac, digits, 9)) return -1;
    }
    if (!Valid(t)) return -1;
    if (c.done()) return LocalToEpoch(t);
    int offset = 0;
    if (c.take('Z') || c.take('z')) {
        offset = 0;
    } else {
        int sign = c.take('+') ? 1 : c.take('-') ? -1 : 0;
        int oh = 0, om = 0;
        if (sign == 0 || !c.exactly(oh, 2)) return -1;
        c.take(':');
        if (!c.fixed(om, 2) || oh > 23 || om > 59) return -1;
        offset = sign * (oh * 3600 + om * 60);
    }
    if (!c.done()) return -1;
    double r = static_cast<double>(
        CivilSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second) - offset);
    return r < 0 ? -1 : r;
}

// The older general format: a short date then a long time, in the culture of the device
// that wrote it: "12/23/2026 5:30:00 AM", "23/12/2026 05:30:00", "23.12.2026 05:30:00",
// "2026/12/23 5:30:00". A slash date is month first when it has AM/PM (the US form) and day
// first otherwise, unless a part above 12 settles it.
double ParseGeneral(const std::string& text) {
    Cursor c(text);
    int a = 0, b = 0, y = 0, da = 0, db = 0, dy = 0;
    if (!c.number(a, da, 4)) return -1;
    char sep = c.peek();
    if (sep != '/' && sep != '.' && sep != '-') return -1;
    c.take(sep);
    if (!c.number(b, db, 2) || !c.take(sep) || !c.number(y, dy, 4)) return -1;
    c.take('.');  // some cultures end the short date with a dot
    if (!std::isspace(static_cast<unsigned char>(c.peek()))) return -1;
    c.skipSpaces();
    Civil t;
    int dh = 0;
    if (!c.number(t.hour, dh, 2) || !c.take(':') || !c.fixed(t.minute, 2)) return -1;
    if (c.take(':') && !c.fixed(t.second, 2)) return -1;
    c.skipSpaces();
    int meridiem = 0;  // 1 AM, 2 PM
    if (c.word("AM") || c.word("A.M."))
        meridiem = 1;
    else if (c.word("PM") || c.word("P.M."))
        meridiem = 2;
    c.skipSpaces();
    if (!c.done()) return -1;
    if (meridiem != 0) {
        if (t.hour < 1 || t.hour > 12) return -1;
        t.hour = t.hour % 12 + (meridiem == 2 ? 12 : 0);
    }

    if (da == 4) {  // year first
        if (dy > 2) return -1;
        t.year = a;
        t.month = b;
        t.day = y;
    } else {
        if (dy != 4) return -1;
        t.year = y;
        bool monthFirst = sep == '/' && meridiem != 0;
        if (a > 12)
            monthFirst = false;
        else if (b > 12)
            monthFirst = true;
        t.month = monthFirst ? a : b;
        t.day = monthFirst ? b : a;
    }
    if (!Valid(t)) return -1;
    return LocalToEpoch(t);
}

}  // namespace

// ---- dates ------------------------------------------------------------------------------

std::string Clock::FormatDate(int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    char out[48];
    if (!localtime_r(&t, &local)) {
        std::tm utc{};
        if (!gmtime_r(&t, &utc)) return {};
        std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        return out;
    }
    // The offset is what the local wall clock reads minus UTC, including daylight time.
    int64_t offset = CivilSeconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec) -
                     epochSeconds;
    int64_t mag = offset < 0 ? -offset : offset;
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', static_cast<int>(mag / 3600),
                  static_cast<int>(mag % 3600 / 60));
    return out;
}

int Clock::DayStamp(double epochSeconds) {
    std::time_t t = static_cast<std::time_t>(std::floor(epochSeconds));
    std::tm local{};
    if (!localtime_r(&t, &local) && !gmtime_r(&t, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string Clock::NowText() const { return FormatDate(static_cast<int64_t>(std::floor(Now()))); }

double Clock::ParseIsoDate(const std::string& text) {
    std::string t = Trimmed(text);
    if (t.empty() || t.size() > 64) return -1;
    return ParseIso(t);
}

double Clock::ParseDate(const std::string& text) {
    std::string t = Trimmed(text);
    if (t.empty() || t.size() > 64) return -1;
    double r = ParseIso(t);
    if (r >= 0) return r;
    return ParseGeneral(t);
}

}  // namespace riverpop
