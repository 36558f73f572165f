// Scenario files: JSON read with nlohmann-json, each value checked so that a mistake in a
// hand-written file is reported with its place instead of serving something else.

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "comm/identity.h"
#include "comm/interfaces.h"
#include "comm/udp_socket.h"
#include "model/ctrlcfg.h"
#include "sim/passage_payload.h"
#include "sim/scenario.h"

namespace orvu {

namespace {

using nlohmann::json;

// Every parse error goes through here, so a message reads like "scenario: devices[0].bus[2].state:
// ...". Callers build up the path in where as they descend.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error("scenario: " + where + ": " + what);
}

// Floats, strings, negatives and values above max are rejected; for example 300 with max 255
// fails. The range check runs on long long first, so get<unsigned> only ever sees a value already
// known to fit.
unsigned Number(const json& v, const std::string& where, unsigned max) {
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > (long long)max)
    Fail(where, "expected a whole number 0-" + std::to_string(max));
  return v.get<unsigned>();
}

// An absent key returns fallback as it is, without any range check. A present key is checked, and
// ".key" is appended to where for the message.
unsigned Number(const json& object, const char* key, const std::string& where, unsigned max,
                unsigned fallback) {
  auto it = object.find(key);
  return it == object.end() ? fallback : Number(*it, where + "." + key, max);
}

// Only real JSON booleans are accepted, so 0, 1 or "true" fail instead of being read as a flag.
bool Flag(const json& object, const char* key, const std::string& where, bool fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) Fail(where + "." + key, "expected true or false");
  return it->get<bool>();
}

// An absent key gives 0, so a fault left out of the file never fires. Integers 0 and 1 pass
// because is_number also covers integers.
double Probability(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1)
    Fail(where + "." + key, "expected a probability 0-1");
  return it->get<double>();
}

// Any key outside the allowed set fails, so a misspelled key such as "dropReplies" is reported
// instead of being ignored. Anything that is not an object fails as well.
void OnlyKeys(const json& object, const std::set<std::string>& allowed, const std::string& where) {
  if (!object.is_object()) Fail(where, "expected an object");
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!allowed.count(it.key())) Fail(where, "unknown key \"" + it.key() + "\"");
  }
}

// A name maps to 0-3 by its position in names. A number is accepted anywhere up to 0x7F, not only
// 0-3.
uint8_t Mode(const json& v, const std::string& where) {
  static const char* names[] = {"Blokada", "Konfiguracja", "Serwis", "Instalacja"};
  if (v.is_string()) {
    for (uint8_t m = 0; m < 4; ++m) {
      if (v.get<std::string>() == names[m]) return m;
    }
    Fail(where, "expected Blokada, Konfiguracja, Serwis or Instalacja");
  }
  return uint8_t(Number(v, where, 0x7F));
}

// A plain number is taken as the raw state byte, 0-255. The array form ORs one bit per flag name:
// ["inactive", "new"] gives 0x80|0x10 = 0x90. A repeated name sets the same bit again, an empty
// array gives 0, and a non-string element fails.
uint8_t State(const json& v, const std::string& where) {
  if (!v.is_array()) return uint8_t(Number(v, where, 255));
  uint8_t state = 0;
  for (const json& flag : v) {
    const std::string name = flag.is_string() ? flag.get<std::string>() : "";
    if (name == "inactive") state |= 0x80;
    else if (name == "power") state |= 0x40;
    else if (name == "tamper") state |= 0x20;
    else if (name == "new") state |= 0x10;
    else Fail(where, "state flags are inactive, power, tamper, new");
  }
  return state;
}

// "DEVICE:CHANNEL" or "DEVICE:CHANNEL:nc"; null or "-" unbound.
uint16_t Ref(const json& v, const std::string& where) {
  // An integer is taken as an already encoded reference, up to 0xFFFF, and does not go through
  // SimRef.
  if (v.is_null() || (v.is_string() && v.get<std::string>() == "-")) return kSimNoRef;
  if (v.is_number_integer()) return uint16_t(Number(v, where, 0xFFFF));
  if (!v.is_string()) Fail(where, "expected \"DEVICE:CHANNEL\" or \"DEVICE:CHANNEL:nc\"");
  const std::string text = v.get<std::string>();
  // Digits only: sscanf would also take signs and blanks.
  size_t at = 0;
  // Reads at most four digits starting at at and advances at past them. It fails when no digit was
  // read or the value exceeds max. For "12:3", device becomes 12 with at on the ':', and channel
  // then becomes 3.
  auto number = [&](unsigned max, unsigned& out) {
    const size_t start = at;
    unsigned value = 0;
    while (at < text.size() && at - start < 4 && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + unsigned(text[at++] - '0');
    out = value;
    return at > start && value <= max;
  };
  unsigned device = 0, channel = 0;
  // Short-circuiting keeps the order: the ':' is looked at only after a valid device (0-127) was
  // read, and the channel (0-31) only after the ':'.
  bool ok = number(127, device) && at < text.size() && text[at++] == ':' && number(31, channel);
  // The rest must be exactly ":nc", so ":NC" or ":ncx" are not taken as normally-closed.
  const bool nc = ok && text.compare(at, std::string::npos, ":nc") == 0;
  // Any leftover text other than ":nc" fails, including a trailing blank as in "1:0 ".
  if (!ok || (at != text.size() && !nc)) Fail(where, "bad reference \"" + text + "\"");
  return SimRef(device, channel, nc);
}

// Slots are filled from index 0. A shorter array leaves the remaining slots as they were, and a
// longer array than N fails.
template <size_t N>
void Refs(const json& object, const char* key, const std::string& where,
          std::array<uint16_t, N>& slots) {
  auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_array() || it->size() > N)
    Fail(where + "." + key, "expected at most " + std::to_string(N) + " references");
  for (size_t i = 0; i < it->size(); ++i)
    slots[i] = Ref((*it)[i], where + "." + key + "[" + std::to_string(i) + "]");
}

// A present key overwrites one slot. Null or "-" there writes kSimNoRef and so unbinds a slot that
// a raw array had bound.
void NamedRef(const json& object, const char* key, const std::string& where, uint16_t& slot) {
  auto it = object.find(key);
  if (it != object.end()) slot = Ref(*it, where + "." + key);
}

SimPassage Passage(const json& p, const std::string& where) {
  OnlyKeys(p, {"type", "pulse", "openTime", "airlock", "handle", "fullPulse", "bolt", "reminder",
               "alarm", "cctv", "exitButton", "openDetector", "alarmDetector", "tamper",
               "readers", "outputs", "inputs", "params"},
           where);
  SimPassage g;
  // The raw params bytes are read first because the named fields below read and rewrite those same
  // bytes. Exactly 8 values of 0-255 are required.
  if (auto it = p.find("params"); it != p.end()) {
    if (!it->is_array() || it->size() != 8) Fail(where + ".params", "expected 8 bytes");
    for (size_t i = 0; i < 8; ++i) g.params[i] = uint8_t(Number((*it)[i], where + ".params", 255));
  }
  // The raw slot arrays come before the named keys so that, for example, "bolt" replaces whatever
  // "outputs"[0] held.
  Refs(p, "outputs", where, g.outputs);
  Refs(p, "inputs", where, g.inputs);
  Refs(p, "readers", where, g.readers);
  NamedRef(p, "bolt", where, g.outputs[0]);
  NamedRef(p, "reminder", where, g.outputs[1]);
  NamedRef(p, "alarm", where, g.outputs[2]);
  NamedRef(p, "cctv", where, g.outputs[3]);
  NamedRef(p, "exitButton", where, g.inputs[0]);
  NamedRef(p, "openDetector", where, g.inputs[1]);
  NamedRef(p, "alarmDetector", where, g.inputs[2]);
  NamedRef(p, "tamper", where, g.inputs[3]);

  uint8_t* params = g.params.data();
  // Each fallback is the value currently decoded from params. An absent key therefore rewrites the
  // field unchanged and keeps what the raw bytes said. The type is limited to 0-15; pulse and
  // openTime to 0-255.
  SetPassageType(params, int(Number(p, "type", where, 15, PassageType(params))));
  SetBoltPulse(params, int(Number(p, "pulse", where, 255, BoltPulse(params))));
  SetOpenTime(params, int(Number(p, "openTime", where, 255, OpenTime(params))));
  // The flags are written only when their key is present, so the false fallback is never used and
  // raw params stay as given.
  if (p.contains("handle")) SetHandleOpening(params, Flag(p, "handle", where, false));
  if (p.contains("fullPulse")) SetFullBoltPulse(params, Flag(p, "fullPulse", where, false));
  // A null airlock writes -1; otherwise 0-3 is accepted.
  if (auto it = p.find("airlock"); it != p.end())
    SetAirlock(params, it->is_null() ? -1 : int(Number(*it, where + ".airlock", 3)));
  return g;
}

SimBusRecord BusRecord(const json& r, const std::string& where) {
  OnlyKeys(r, {"id", "type", "serial", "suffix", "suffixNumber", "outputs", "inputs", "readers",
               "openCollector", "state"},
           where);
  uint32_t id = 0;
  // A raw "id" takes precedence. The type, serial and suffix keys are then never read, though
  // OnlyKeys still allows them.
  if (auto it = r.find("id"); it != r.end()) {
    // is_number_unsigned rules out negative numbers and floats before the 32-bit bound is checked.
    if (!it->is_number_unsigned() || it->get<unsigned long long>() > 0xFFFFFFFFull)
      Fail(where + ".id", "expected a 32-bit identity word");
    id = it->get<uint32_t>();
  } else {
    // A missing type, serial or suffix counts as 0.
    id = MakeIdentity(Number(r, "type", where, 1023, 0), Number(r, "serial", where, 65535, 0),
                      Number(r, "suffix", where, 3, 0), 0);
  }
  const unsigned outputs = Number(r, "outputs", where, 15, 0);
  // A count of 8 is refused outright, as its message says.
  if (outputs == 8) Fail(where + ".outputs", "8 outputs cannot be told apart from 1");
  auto state = r.find("state");
  // A missing "state" gives 0, meaning no flag set.
  return MakeBusRecord(id, uint8_t(Number(r, "suffixNumber", where, 255, 0)),
                       state == r.end() ? 0 : State(*state, where + ".state"), outputs,
                       Number(r, "inputs", where, 15, 0), Number(r, "readers", where, 3, 0),
                       Flag(r, "openCollector", where, false));
}

SimFaults Faults(const json& f, const std::string& where) {
  OnlyKeys(f, {"dropRequest", "dropReply", "duplicateReply", "delayReply", "delayMs", "delayMaxMs", "corruptCrc",
               "corruptSignature", "otherIdentity", "junk", "seed"},
           where);
  SimFaults faults;
  faults.dropRequest = Probability(f, "dropRequest", where);
  faults.dropReply = Probability(f, "dropReply", where);
  faults.duplicateReply = Probability(f, "duplicateReply", where);
  faults.delayReply = Probability(f, "delayReply", where);
  // Both delay limits are 0-60000 ms. A delayMaxMs of 0 skips the comparison below; delayMs 50
  // with delayMaxMs 20 fails.
  faults.delayMs = int(Number(f, "delayMs", where, 60000, 0));
  faults.delayMaxMs = int(Number(f, "delayMaxMs", where, 60000, 0));
  if (faults.delayMaxMs != 0 && faults.delayMaxMs < faults.delayMs)
    Fail(where + ".delayMaxMs", "must not be below delayMs");
  faults.corruptCrc = Probability(f, "corruptCrc", where);
  faults.corruptSignature = Probability(f, "corruptSignature", where);
  faults.otherIdentity = Probability(f, "otherIdentity", where);
  faults.junk = Probability(f, "junk", where);
  // Without a "seed" key the seed is 1.
  faults.seed = Number(f, "seed", where, 0xFFFFFFFF, 1);
  return faults;
}

SimDeviceConfig Device(const json& d, const std::string& where) {
  OnlyKeys(d, {"type", "serial", "suffix", "ip", "mode", "silent", "silentAfterSearch", "foreignSession",
               "sessionIdleSeconds", "faults", "bus", "passages"},
           where);
  SimDeviceConfig config;
  // The type defaults to kControllerType, so a device entry without "type" is a controller.
  config.id = MakeIdentity(Number(d, "type", where, 1023, kControllerType),
                           Number(d, "serial", where, 65535, 0), Number(d, "suffix", where, 3, 0));
  auto ip = d.find("ip");
  // "ip" is mandatory and must pass ParseIpv4Text; its text is kept as written.
  if (ip == d.end() || !ip->is_string() || !ParseIpv4Text(ip->get<std::string>()))
    Fail(where + ".ip", "expected a dotted-decimal IPv4 address");
  config.ip = ip->get<std::string>();
  // Without "mode" the SimDeviceConfig default stays.
  if (auto it = d.find("mode"); it != d.end()) config.mode = Mode(*it, where + ".mode");
  config.silent = Flag(d, "silent", where, false);
  config.silentAfterSearch = Flag(d, "silentAfterSearch", where, false);
  // A non-string value becomes "", which falls through to the failure.
  if (auto it = d.find("foreignSession"); it != d.end()) {
    const std::string kind = it->is_string() ? it->get<std::string>() : "";
    if (kind == "none") config.foreignSession = SimForeignSession::kNone;
    else if (kind == "idle") config.foreignSession = SimForeignSession::kIdle;
    else if (kind == "held") config.foreignSession = SimForeignSession::kHeld;
    else Fail(where + ".foreignSession", "expected none, idle or held");
  }
  // The value is given in seconds and stored in ms. The default 30 gives 30000, and the maximum
  // 86400 gives 86,400,000, which fits in int.
  config.sessionIdleMs = int(Number(d, "sessionIdleSeconds", where, 86400, 30)) * 1000;
  if (auto it = d.find("faults"); it != d.end()) config.faults = Faults(*it, where + ".faults");

  // Whether a device is a controller follows from the class of its identity, not from the key
  // alone. A non-controller fails on "bus" or "passages" even when they are empty arrays.
  const bool controller = DevClass(config.id) == kControllerClass;
  if (!controller && (d.contains("bus") || d.contains("passages")))
    Fail(where, "only a controller (type 3xx) has bus devices and passages");
  if (auto it = d.find("bus"); it != d.end()) {
    if (!it->is_array() || it->size() > 128) Fail(where + ".bus", "expected at most 128 records");
    for (size_t i = 0; i < it->size(); ++i)
      config.bus.push_back(BusRecord((*it)[i], where + ".bus[" + std::to_string(i) + "]"));
  } else if (controller) {
    config.bus.push_back(MakeBusRecord(config.id, 1, 0, 4, 4, 2));  // at least itself
  }
  if (auto it = d.find("passages"); it != d.end()) {
    // Up to 16 passages are parsed in order and then encoded together. Without the key,
    // config.passages keeps its default.
    if (!it->is_array() || it->size() > 16) Fail(where + ".passages", "expected at most 16");
    std::vector<SimPassage> passages;
    for (size_t i = 0; i < it->size(); ++i)
      passages.push_back(Passage((*it)[i], where + ".passages[" + std::to_string(i) + "]"));
    config.passages = EncodeSimPassages(passages);
  }
  return config;
}

}  // namespace

Scenario ParseScenario(std::string_view text) {
  // Parsing runs with exceptions off, so malformed text yields a discarded value instead of a json
  // exception.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) Fail("file", "not valid JSON");
  // "comment" is allowed at the top level only and is otherwise ignored.
  OnlyKeys(root, {"name", "devices", "comment"}, "file");
  Scenario scenario;
  // A "name" that is not a string is silently ignored, leaving the name empty.
  if (auto it = root.find("name"); it != root.end() && it->is_string())
    scenario.name = it->get<std::string>();
  auto devices = root.find("devices");
  if (devices == root.end() || !devices->is_array() || devices->empty())
    Fail("devices", "expected a list of devices");
  // Duplicates are found by comparing the address text. Each device is parsed before the check, so
  // its own errors are reported first.
  std::set<std::string> addresses;
  for (size_t i = 0; i < devices->size(); ++i) {
    const std::string where = "devices[" + std::to_string(i) + "]";
    scenario.devices.push_back(Device((*devices)[i], where));
    if (!addresses.insert(scenario.devices.back().ip).second)
      Fail(where + ".ip", "address " + scenario.devices.back().ip + " is used twice");
  }
  return scenario;
}

Scenario LoadScenarioFile(const std::string& path) {
  // Binary mode hands the bytes to the parser unaltered on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("scenario: cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseScenario(text.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

void RebaseAddresses(Scenario& scenario, const std::string& base) {
  uint32_t next = 0;
  // The base is parsed into one number that is incremented once per device, in list order.
  if (!ParseIpv4Text(base, &next)) throw std::invalid_argument("not an IPv4 address: " + base);
  for (SimDeviceConfig& device : scenario.devices) device.ip = Ipv4Text(next++);
}

}  // namespace orvu
