// discover: the Ethernet list on the terminal.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/orvuq46-cli/cli_commands.h"
#include "app/orvuq46-cli/cli_text.h"
#include "comm/identity.h"

namespace orvu {
namespace {

// There are three cases: a target tied to an interface, the general broadcast address, and any
// other address, which is labelled as asked directly.
std::string Where(const BroadcastTarget& target) {
  if (!target.interface.empty()) return "broadcast on " + target.interface + " (" + target.local + ")";
  if (target.ip == "255.255.255.255") return "broadcast on the interface the routing table picks";
  return "asked directly";
}

int PrintTargets(const CliRequest& request, const Endpoint& endpoint, std::ostream& out) {
  const std::vector<BroadcastTarget> targets = endpoint.BroadcastTargets();
  if (!request.json) {
    for (const BroadcastTarget& t : targets) {
      std::string address = t.ip + ":" + std::to_string(t.port);
      // Pads the address column to 21 characters so the descriptions line up; a longer address is
      // kept whole and only pushes its own line over.
      address.resize(std::max<size_t>(address.size(), 21), ' ');
      out << address << "  " << Where(t) << '\n';
    }
    return kExitOk;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const BroadcastTarget& t : targets)
    list.push_back({{"ip", t.ip}, {"port", t.port}, {"interface", t.interface}, {"address", t.local}});
  out << list.dump(2) << '\n';
  return kExitOk;
}

}  // namespace

int RunDiscover(const CliRequest& request, CliLan& lan, std::ostream& out, std::ostream&) {
  // --interfaces prints the targets and returns before any search, so no datagram is sent; with a
  // CliEndpoint this also leaves its socket unopened.
  if (request.interfaces) return PrintTargets(request, lan.Link(), out);
  UdpDevSet& set = lan.Set();
  SearchOnce(set);
  if (!request.json) {
    for (int i = 0; i < set.count; ++i) {
      Put(out, set.dev[i].ListText());
      out << '\n';
    }
    return kExitOk;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < set.count; ++i) {
    const UdpDev& dev = set.dev[i];
    // The mode appears three ways: the number ModeNumber gives, its text, and the raw byte.
    // session is the kModeSession bit of that byte.
    list.push_back({{"name", Utf8(DevName(dev.id))},
                    {"id", dev.id},
                    {"ip", dev.IpText()},
                    {"mode", ModeNumber(ModeOf(dev.mode))},
                    {"modeText", Utf8(dev.ModeText())},
                    {"modeByte", dev.mode},
                    {"session", (dev.mode & kModeSession) != 0}});
  }
  out << list.dump(2) << '\n';
  return kExitOk;
}

}  // namespace orvu
