#pragma once
// Dates against today in the local calendar.
#include <chrono>

namespace LH {

using Date = std::chrono::system_clock::time_point;

bool isToday(Date date);
bool isYesterday(Date date);
bool isThisYear(Date date);

struct HourMinute {
    long hour = 0;
    long minute = 0;
};
// Whole hours and the remaining minutes from `date` to now.
HourMinute delatWithNow(Date date);

}  // namespace LH
