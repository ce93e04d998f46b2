/*
 * Converts between a count of seconds since 1970-01-01T00:00:00Z and the fixed text form
 * "YYYY-MM-DDTHH:MM:SSZ", in both directions. utcTimestamp splits the moment with std::chrono into
 * a calendar day and a time of day, then writes each field zero-padded through appendPadded.
 * parseUtcTimestamp first checks the text against a digit shape with hasDigitShape. It then reads
 * the fields at fixed offsets and refuses impossible dates and times. For a valid text it rebuilds
 * the same count of seconds.
 */
#include "fleet/utc_time.h"

#include <chrono>

namespace nimbrel {

namespace {

// `value` in decimal, with zeros before it up to `width` digits.
void appendPadded(std::string& out, long long value, std::size_t width) {
    // A value with more digits than `width` is written whole, never cut; 7 at width 2 gives "07".
    std::string digits = std::to_string(value);
    if (digits.size() < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}

}  // namespace

std::string utcTimestamp(std::int64_t seconds) {
    // A negative count stands for a time not known; its empty text has no digit shape, so
    // parseUtcTimestamp refuses it.
    if (seconds < 0) {
        return {};
    }
    using namespace std::chrono;
    const sys_seconds moment{std::chrono::seconds(seconds)};
    // Flooring to whole days gives midnight of the moment's day; 59 seconds gives day 0
    // (1970-01-01) and leaves 59 seconds for the clock.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    std::string text;
    // A year past 9999 is written with all its digits, so the text is longer than the shape the
    // parser expects.
    appendPadded(text, static_cast<int>(date.year()), 4);
    text += '-';
    appendPadded(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    appendPadded(text, static_cast<unsigned>(date.day()), 2);
    text += 'T';
    appendPadded(text, time.hours().count(), 2);
    text += ':';
    appendPadded(text, time.minutes().count(), 2);
    text += ':';
    appendPadded(text, time.seconds().count(), 2);
    text += 'Z';
    return text;
}

bool hasDigitShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' accepts any ASCII digit; every other character must match exactly, so a missing
        // 'Z' or a space for 'T' fails.
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

bool parseUtcTimestamp(std::string_view text, std::int64_t& seconds) {
    if (!hasDigitShape(text, "dddd-dd-ddTdd:dd:ddZ")) {
        return false;
    }
    // The shape check has already made each character a digit, so at most four digits never
    // overflow an int.
    const auto number = [&](std::size_t at, std::size_t width) {
        int value = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // date.ok() refuses a day the month lacks, such as 2026-02-30; hour 24 and second 60 are
    // refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    // sys_days counts days since 1970-01-01; 2000-02-29 is day 11016, and 11016 * 86400 gives
    // 951782400.
    seconds = sys_days{date}.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL +
              second;
    return true;
}

}  // namespace nimbrel
