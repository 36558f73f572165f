/*
 * Copies UTF-8 text byte by byte, replacing C0, DEL and C1 controls with visible escapes.
 */
#include "app/orvuq46-cli/cli_text.h"

#include <cstdio>

namespace orvu {

std::string Printable(std::string_view utf8) {
  std::string shown;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    char escape[8] = {};
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04X", next);
      ++i;
    } else {
      shown += static_cast<char>(byte);
      continue;
    }
    shown += escape;
  }
  return shown;
}

}  // namespace orvu
