#pragma once
// Game log lines as the game writes them, for the demo's game folder, the
// tests and the benchmarks: "[Sat Nov 14 20:00:05 2026] text" and CRLF, in
// the machine's local time.
#include <ctime>
#include <string>

namespace bmpwriter {

// The local time given, as the machine's clock reads it (-1 when it is not one).
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);
// The same time of day in UTC.
std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second);
// The line the game writes at t.
std::string LogLine(std::time_t t, const std::string& text);

}  // namespace bmpwriter
