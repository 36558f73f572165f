/*
 * Splits "ip[:port]" text at the first colon. The part before it must pass ParseIpv4Text, and any
 * part after it must be a decimal number from 0 to 65535. A failure is noted in problem, not
 * thrown.
 */
#include "comm/address_text.h"

#include "comm/udp_socket.h"

namespace orvu {

std::optional<uint16_t> ParsePortText(const std::string& text) {
  // At most five digits keep v below 100000, so it cannot overflow; "65536" is still refused
  // below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 65535) return std::nullopt;
  return static_cast<uint16_t>(v);
}

AddressText ParseAddressText(const std::string& text) {
  AddressText parsed;
  const size_t colon = text.find(':');
  parsed.ip = text.substr(0, colon);
  if (!ParseIpv4Text(parsed.ip)) {
    parsed.problem = AddressProblem::kNotIpv4;
    return parsed;
  }
  if (colon == std::string::npos) return parsed;
  parsed.port = ParsePortText(text.substr(colon + 1));
  if (!parsed.port) parsed.problem = AddressProblem::kBadPort;
  return parsed;
}

}  // namespace orvu
