// The local time of a moment, the same on both systems the programs run on (localtime_r on
// POSIX, localtime_s on Windows, whose strftime("%z") gives a zone's name, not its offset).
#pragma once
#include <ctime>
#include <string>

namespace orvu {

std::tm LocalTime(std::time_t moment);
// "2026-03-01T12:30:00+0100": the local time with its offset from UTC.
std::string LocalTimeWithOffset(std::time_t moment);

}  // namespace orvu
