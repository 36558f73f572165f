// The endpoint main() opens: the product's (port 45389 on all addresses, broadcast to
// 255.255.255.255 and every interface's broadcast address, and to the controllers named with
// --address), or, with the lab options, one that reaches a simulator.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "comm/posix_udp.h"

namespace orvu {

// Removes --local, --device-port, --broadcast-to and --address (with their values) from args
// and returns the endpoint they describe: every search also asks each --address directly.
// Throws UsageError for a malformed value.
UdpConfig TakeEndpointOptions(std::vector<std::string>& args);

// Removes --trace FILE (or --trace=FILE) from args and returns FILE: where every datagram of
// the run is recorded. Throws UsageError when it lacks its file or comes twice.
std::optional<std::string> TakeTraceOption(std::vector<std::string>& args);

// The one line shown when the endpoint's port is bound by another program.
std::string PortTakenLine(uint16_t port);
// The one line shown for an error that escaped the endpoint or a command: its cause in words
// the user can act on (the window names the same causes), then the system's words. bindPort
// is the port the endpoint was asked to bind.
std::string CommFailureLine(const std::exception& error, uint16_t bindPort);

}  // namespace orvu
