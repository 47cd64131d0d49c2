/*
 * Turns calendar fields into a time_t, read as local time or as UTC, and a time_t back into a
 * stamped local line.
 */
#include "LogLines.h"

namespace bmpwriter {

namespace {

std::tm Fields(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // tm counts years from 1900 and months from 0: 2026, 11 becomes 126, 10.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Negative makes mktime work out itself whether summer time applies.
    t.tm_isdst = -1;
    return t;
}

}  // namespace

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = Fields(year, month, day, hour, minute, second);
    return std::mktime(&t);
}

std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = Fields(year, month, day, hour, minute, second);
    return ::timegm(&t);
}

std::string LogLine(std::time_t t, const std::string& text) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[40];
    // Day and month names follow the process's locale.
    std::strftime(stamp, sizeof stamp, "[%a %b %d %H:%M:%S %Y] ", &local);
    return stamp + text + "\r\n";
}

}  // namespace bmpwriter
