#include "app/Classes/Other/NSDate+LH.h"

#include <ctime>

#include "platform/Clock.h"

namespace LH {

namespace {

std::tm localDay(Date date) {
    std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Days since the epoch of the local calendar day `tm` falls on.
long dayNumber(std::tm tm) {
    tm.tm_hour = 12;  // noon keeps daylight-saving shifts from moving the day
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<long>(std::mktime(&tm) / 86400);
}

}  // namespace

bool isToday(Date date) {
    auto a = localDay(date), b = localDay(platform::Clock::wallNow());
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

bool isYesterday(Date date) { return dayNumber(localDay(platform::Clock::wallNow())) - dayNumber(localDay(date)) == 1; }

bool isThisYear(Date date) { return localDay(date).tm_year == localDay(platform::Clock::wallNow()).tm_year; }

HourMinute delatWithNow(Date date) {
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(platform::Clock::wallNow() - date).count();
    return {static_cast<long>(minutes / 60), static_cast<long>(minutes % 60)};
}

}  // namespace LH
