#include "fleet/utc_time.h"

#include <chrono>
#include <cstdio>

namespace nimbrel {

std::string utcTimestamp(std::int64_t seconds) {
    if (seconds < 0) {
        return {};
    }
    using namespace std::chrono;
    const sys_seconds moment{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    char text[96];  // room for any value the fields could hold
    std::snprintf(std::data(text), sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return std::data(text);
}

}  // namespace nimbrel
