#pragma once
// The game's only source of wall-clock time, and the text form of a moment as the profile
// stores it ("DateOfExit"). The app gives a game the system clock; tests and the simulator
// give it a fake one they set by hand.
#include <cstdint>
#include <string>

namespace riverpop {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since the epoch (UTC).
    virtual double Now() const = 0;
    // The current moment as stored under "DateOfExit".
    std::string NowText() const;

    // Reads a stored "DateOfExit": ISO 8601 with offset, or the older general format.
    // Returns seconds since the epoch, or a negative value when it cannot be read.
    static double ParseDate(const std::string& text);
    // ISO 8601 only ("2026-12-24T18:00:00Z", "...+01:00"; without an offset, local time).
    static double ParseIsoDate(const std::string& text);
    // The moment (seconds since the epoch) as local ISO 8601 text with its UTC offset.
    static std::string FormatDate(int64_t epochSeconds);
    // The local calendar day of that moment as year * 10000 + month * 100 + day.
    static int DayStamp(double epochSeconds);
    int Today() const { return DayStamp(Now()); }
};

}  // namespace riverpop
