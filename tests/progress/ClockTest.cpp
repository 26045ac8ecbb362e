// The clock's text form of a moment, as the profile stores it under "DateOfExit": written
// in the device's zone with its offset, read back in any zone and locale, the older general
// format read as local time, and anything else read as no date at all.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "progress/Clock.h"
#include "progress/FakeClock.h"
#include "progress/SystemClock.h"

namespace riverpop {
namespace {

// Sets TZ for the test's lifetime; the C library's idea of local time follows it.
class ScopedTz {
  public:
    explicit ScopedTz(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

  private:
    std::optional<std::string> old_;
};

TEST(ClockDates, FormatsLocalTimeWithItsOffset) {
    struct Case {
        const char* tz;
        int64_t moment;
        const char* text;
    };
    // 1798000200 is 2026-12-23 04:30:00 UTC, 1782907200 is 2026-07-01 12:00:00 UTC.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1798000200, "2026-12-23T05:30:00+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1782907200, "2026-07-01T14:00:00+02:00"},
        {"UTC0", 1798000200, "2026-12-23T04:30:00+00:00"},
        {"IST-5:30", 1798000200, "2026-12-23T10:00:00+05:30"},
        {"NST3:30NDT,M3.2.0,M11.1.0", 1798000200, "2026-12-23T01:00:00-03:30"},
    };
    for (const Case& c : cases) {
        ScopedTz tz(c.tz);
        EXPECT_EQ(Clock::FormatDate(c.moment), c.text) << c.tz;
    }
}

// Written under one zone and locale, read under another: the same moment comes back.
TEST(ClockDates, StoredExitTimeRoundTripsAcrossZonesAndLocales) {
    const char* zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "IST-5:30",
                           "NST3:30NDT,M3.2.0,M11.1.0", "HST10"};
    std::vector<const char*> locales = {"C"};
    for (const char* l : {"C.UTF-8", "C.utf8", "de_DE.UTF-8", "fr_FR.UTF-8", "ar_SA.UTF-8"})
        if (std::setlocale(LC_ALL, l)) locales.push_back(l);
    std::setlocale(LC_ALL, "C");
    const int64_t moments[] = {1798000200, 1782907200, 1709251199, 0 + 86400};
    for (const char* writeZone : zones)
        for (const char* readZone : zones)
            for (const char* locale : locales)
                for (int64_t moment : moments) {
                    std::string text;
                    {
                        ScopedTz tz(writeZone);
                        std::setlocale(LC_ALL, locale);
                        text = Clock::FormatDate(moment);
                    }
                    ScopedTz tz(readZone);
                    std::setlocale(LC_ALL, locale);
                    EXPECT_EQ(Clock::ParseDate(text), static_cast<double>(moment))
                        << text << " written in " << writeZone << ", read in " << readZone << ", "
                        << locale;
                }
    std::setlocale(LC_ALL, "C");
}

TEST(ClockDates, TheSystemClockGivesTheCurrentMoment) {
    ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
    // The same clock as the game's: time() reads a coarser one that can lag a second.
    auto seconds = [] {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    };
    double before = seconds();
    double parsed = Clock::ParseDate(SystemClock().NowText());
    double after = seconds();
    EXPECT_GE(parsed, before);
    EXPECT_LE(parsed, after);
}

TEST(ClockDates, ReadsTheOlderGeneralFormatAsLocalTime) {
    struct Case {
        const char* text;
        double utc;  // the moment when read in UTC
    };
    // 1798003800 is 2026-12-23 05:30:00 UTC.
    const Case cases[] = {
        {"12/23/2026 5:30:00 AM", 1798003800},    {"12/23/2026 5:30:00 PM", 1798047000},
        {"12/23/2026 12:05:00 AM", 1797984300},   {"23/12/2026 05:30:00", 1798003800},
        {"23.12.2026 05:30:00", 1798003800},      {"23.12.2026. 5:30:00", 1798003800},
        {"2026/12/23 5:30:00", 1798003800},       {"2026-12-23 05:30:00", 1798003800},
        {"  12/23/2026 5:30:00 am ", 1798003800}, {"12/23/2026 5:30 AM", 1798003800},
        {"2/29/2024 11:59:59 PM", 1709251199},
    };
    {
        ScopedTz tz("UTC0");
        for (const Case& c : cases) EXPECT_EQ(Clock::ParseDate(c.text), c.utc) << c.text;
    }
    // The old format carries no offset: it is the wall clock of the device that reads it.
    ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(Clock::ParseDate("23.12.2026 05:30:00"), 1798003800.0 - 3600);
    EXPECT_EQ(Clock::ParseDate("12/23/2026 5:30:00 AM"), 1798003800.0 - 3600);
}

TEST(ClockDates, UnreadableTextIsNegativeNeverAHugeGap) {
    ScopedTz tz("UTC0");
    const char* cases[] = {
        "",
        "   ",
        "garbage",
        "1/1/0001 12:00:00 AM",  // the smallest date-time: never left
        "01.01.0001 00:00:00",
        "12/31/1969 11:59:59 PM",
        "13/13/2026 10:00:00",
        "2/30/2026 10:00:00 AM",
        "12/23/2026 13:00:00 PM",
        "12/23/2026 0:30:00 AM",
        "12/23/2026 25:00:00",
        "12/23/2026",
        "05:30:00",
        "2026-02-30T10:00:00+00:00",
        "2026-12-23T24:00:00Z",
        "2026-12-23T05:30:00+01:00junk",
        "2026-12-23T05:30:00+25:00",
        "2026-12-23T05:30:00+1",
        "20261-12-23T05:30:00Z",
        "99999999999999999999999999",
        "12/23/99999 5:30:00 AM",
        "\xff\xfe\x01",
        "0001-01-01T00:00:00+00:00",
    };
    for (const char* text : cases) EXPECT_LT(Clock::ParseDate(text), 0) << text;
    EXPECT_LT(Clock::ParseDate(std::string(5000, '9')), 0);
    EXPECT_LT(Clock::ParseDate(std::string("2026-12-23\0T05:30:00Z", 20)), 0);
}

// `sim --now` takes ISO 8601 only: with an offset, or as local time without one.
TEST(ClockDates, IsoTimesOnlyForTheSimulatorsNow) {
    ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(Clock::ParseIsoDate("2026-12-23T04:30:00Z"), 1798000200.0);
    EXPECT_EQ(Clock::ParseIsoDate("2026-12-23T05:30:00+01:00"), 1798000200.0);
    EXPECT_EQ(Clock::ParseIsoDate("2026-12-23T05:30:00"), 1798000200.0);
    EXPECT_EQ(Clock::ParseIsoDate(" 2026-12-23 05:30:00.25+0100 "), 1798000200.0);
    for (const char* text : {"12/23/2026 5:30:00 AM", "23.12.2026 05:30:00", "", "now"})
        EXPECT_LT(Clock::ParseIsoDate(text), 0) << text;
}

TEST(ClockDates, AFakeClockStandsStillUntilMoved) {
    FakeClock clock;
    EXPECT_EQ(clock.Now(), FakeClock::kDefaultMoment);
    clock.Advance(90);
    clock.Advance(-30);
    EXPECT_EQ(clock.Now(), FakeClock::kDefaultMoment + 60);
    clock.Set(1798000200);
    ScopedTz tz("UTC0");
    EXPECT_EQ(clock.NowText(), "2026-12-23T04:30:00+00:00");
}

}  // namespace
}  // namespace riverpop
