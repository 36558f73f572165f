#include <cstdio>
#include <cstdlib>

#include "model/local_time.h"

namespace orvu {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

std::string LocalTimeWithOffset(std::time_t moment) {
  const std::tm local = LocalTime(moment);
  std::tm utc{};
  gmtime_s(&utc, &moment);
  // The offset is the local clock's lead over UTC's at the same moment: at most a day apart.
  int days = local.tm_yday - utc.tm_yday;
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  const int minutes = ((days * 24 + local.tm_hour - utc.tm_hour) * 60) + local.tm_min - utc.tm_min;
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  char text[48];
  std::snprintf(text, sizeof text, "%s%c%02d%02d", date, minutes < 0 ? '-' : '+',
                std::abs(minutes) / 60, std::abs(minutes) % 60);
  return text;
}

}  // namespace orvu
