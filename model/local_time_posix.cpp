/*
 * POSIX local time, where localtime_r is reentrant and strftime's %z prints the numeric offset.
 */
#include "model/local_time.h"

namespace orvu {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

std::string LocalTimeWithOffset(std::time_t moment) {
  const std::tm local = LocalTime(moment);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  return text;
}

}  // namespace orvu
