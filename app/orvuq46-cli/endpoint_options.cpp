/*
 * Takes the endpoint and trace options out of the argument list and words endpoint failures as one
 * line the user can act on. Each taker copies every word it does not own into a new list and then
 * replaces args with it, stepping over the values of the command's own options. Malformed values
 * throw UsageError. TakeEndpointOptions collects targets with optional ports in its loop and fills
 * missing ports only afterwards, once the device port is final.
 */
#include "app/orvuq46-cli/endpoint_options.h"

#include <optional>

#include "app/orvuq46-cli/cli_args.h"
#include "comm/address_text.h"
#include "comm/failure_cause.h"

namespace orvu {
namespace {

[[noreturn]] void Fail(const std::string& message) { throw UsageError(message, CliCommand::kNone); }

// Values of the command's own options are not ours to look at (a location may say anything).
bool TakesCommandValue(const std::string& word) {
  return word == "-o" || word == "--output" || word == "--dir" || word == "--location" || word == "--date";
}

// "ADDR" or "ADDR:PORT".
std::pair<std::string, std::optional<uint16_t>> AddressAndPort(const std::string& option,
                                                               const std::string& text) {
  const AddressText parsed = ParseAddressText(text);
  // Fail never returns, so neither error case falls through to the next.
  switch (parsed.problem) {
    case AddressProblem::kNotIpv4:
      Fail(option + " wants an IPv4 address, not '" + text + "'");
    case AddressProblem::kBadPort:
      Fail(option + " wants a port 0-65535 after the colon, not '" + text + "'");
    case AddressProblem::kNone:
      break;
  }
  return {parsed.ip, parsed.port};
}

}  // namespace

UdpConfig TakeEndpointOptions(std::vector<std::string>& args) {
  UdpConfig config;
  std::optional<uint16_t> devicePort;
  std::vector<std::pair<std::string, std::optional<uint16_t>>> broadcastTo;
  std::vector<std::pair<std::string, std::optional<uint16_t>>> askDirectly;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A command's value is copied unseen: "--location --address" keeps "--address" as the location
    // text.
    if (TakesCommandValue(word)) {
      rest.push_back(word);
      if (i + 1 < args.size()) rest.push_back(args[++i]);
      continue;
    }
    // "--address ADDR" or "--address=ADDR", as every option with a value is written.
    const size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    // Without '=', substr(0, npos) keeps the whole word as the option.
    const std::string option = word.substr(0, eq);
    const bool ours = option == "--local" || option == "--device-port" || option == "--broadcast-to" ||
                      option == "--address";
    if (!ours) {
      rest.push_back(word);
      continue;
    }
    if (eq == std::string::npos && i + 1 >= args.size()) Fail(option + " needs a value");
    // The spaced form takes the next word whatever it is, even one starting with "--".
    const std::string value = eq == std::string::npos ? args[++i] : word.substr(eq + 1);
    if (option == "--local") {
      const auto [ip, port] = AddressAndPort(option, value);
      config.bindIp = ip;
      // Without a port the local end binds kUdpPort; an explicit 0 is kept.
      config.bindPort = port.value_or(kUdpPort);
    } else if (option == "--device-port") {
      devicePort = ParsePortText(value);
      if (!devicePort || *devicePort == 0) Fail("--device-port wants a port 1-65535, not '" + value + "'");
    } else {
      // Port 0 (any free port) means something only for the local end.
      const auto target = AddressAndPort(option, value);
      // Compares the optional: only a written 0 fails; a missing port stays empty and gets the
      // device port later.
      if (target.second == 0) Fail(option + " wants a port 1-65535 after the colon, not '" + value + "'");
      (option == "--address" ? askDirectly : broadcastTo).push_back(target);
    }
  }
  args = rest;
  // Applied before the defaults are filled, so "--broadcast-to X --device-port P" sends to X on P
  // in either order.
  if (devicePort) config.devicePort = *devicePort;
  if (broadcastTo.empty()) {
    // Without --broadcast-to, the list is replaced by the limited broadcast address on the device
    // port.
    config.broadcastTo = {{"255.255.255.255", config.devicePort}};
  } else {
    config.broadcastTo.clear();
    for (const auto& [ip, port] : broadcastTo) config.broadcastTo.emplace_back(ip, port.value_or(config.devicePort));
  }
  // A controller behind a router hears no broadcast: the same request reaches it by unicast.
  for (const auto& [ip, port] : askDirectly) config.broadcastTo.emplace_back(ip, port.value_or(config.devicePort));
  return config;
}

std::optional<std::string> TakeTraceOption(std::vector<std::string>& args) {
  std::optional<std::string> trace;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (TakesCommandValue(word)) {
      rest.push_back(word);
      if (i + 1 < args.size()) rest.push_back(args[++i]);
      continue;
    }
    // Only the exact word or the "--trace=" prefix matches; "--tracefile" stays for the command.
    if (word != "--trace" && word.rfind("--trace=", 0) != 0) {
      rest.push_back(word);
      continue;
    }
    if (word == "--trace" && i + 1 >= args.size()) Fail("--trace needs a file");
    if (trace) Fail("--trace is given once");
    // 8 is the length of "--trace=", leaving only the file.
    trace = word == "--trace" ? args[++i] : word.substr(8);
    // Catches "--trace=" and an empty next word alike.
    if (trace->empty()) Fail("--trace needs a file");
  }
  args = rest;
  return trace;
}

std::string CommFailureLine(const std::exception& error, uint16_t bindPort) {
  const uint16_t port = PortOf(error, bindPort);
  // A held port gets PortTakenLine alone, the other named causes add error.what() after the
  // advice, and any other cause is the system's text unchanged.
  switch (CommFailureCause(error)) {
    case FailureCause::kPortHeld:
      return PortTakenLine(port);
    case FailureCause::kNoNetwork:
      return std::string("no network: no network interface is up with a route to search on; ") +
             "connect the cable or bring an interface up, then try again (" + error.what() + ")";
    case FailureCause::kBroadcastRefused:
      return "the system refused the discovery broadcast to UDP port " + std::to_string(port) +
             " (a firewall rule?); allow it, then try again (" + error.what() + ")";
    default:
      return error.what();
  }
}

std::string PortTakenLine(uint16_t port) {
  return "UDP port " + std::to_string(port) + " is in use by another program (the orvuQ46 window, " +
         "or another orvuq46-cli?); close it and try again";
}

}  // namespace orvu
