// orvusim: serves a scenario of simulated devices on real UDP until asked to stop (SIGINT or
// SIGTERM; Ctrl-C on Windows).
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "comm/console.h"
#include "comm/endpoint.h"
#include "comm/identity.h"
#include "comm/trace_file.h"
#include "comm/udpdev.h"
#include "sim/scenario.h"
#include "sim/stop_request.h"
#include "sim/udp_server.h"

namespace {

// Printed to stdout for --help and to stderr after a usage error.
constexpr const char* kUsage =
    "Usage: orvusim [options] SCENARIO.json\n"
    "   or: orvusim [options] --builtin demo|small|large\n"
    "Serves the devices of a scenario on UDP, each answering from its own address.\n"
    "  --bind-port N      port of every device (default 45389; 0 picks a free one)\n"
    "  --base IP          give the devices consecutive addresses from IP on\n"
    "  --idle SECONDS     end sessions after SECONDS without traffic (default 30)\n"
    "  --log FILE         one line per datagram received and sent\n"
    "  --trace FILE       every datagram received and sent, as a pcap capture\n"
    "  --no-broadcast     do not listen on 0.0.0.0 for discovery broadcasts\n"
    "  --help             this text\n"
    "  --version          the program's version\n";

// Exit codes: 2 for a usage error, 1 for a failure while loading or serving.
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

struct Options {
  std::string scenarioFile;
  std::string builtin;
  long port = orvu::kUdpPort;
  std::string base;
  // -1 means the option was not given, so each device keeps its scenario's sessionIdleMs.
  long idleSeconds = -1;
  std::string logFile;
  std::string traceFile;
  bool broadcast = true;
};

// The whole text must be a decimal number from 0 to max. "8080x", "-1" and "" are refused. An
// overflowing value comes back from strtol as LONG_MAX, which is above max and refused too.
bool ParseNumber(const std::string& text, long max, long& out) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > max) return false;
  out = value;
  return true;
}

// Returns false (after saying why) on a usage error.
bool ParseOptions(int argc, char** argv, Options& options, bool& help) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and advances i past it, so the loop does not read it again as an
    // option. If no argument is left, it reports the option and fails.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        std::cerr << "orvusim: " << a << " needs a value\n";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    // Parsing continues after --help, so an unknown option alongside it is still a usage error.
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--no-broadcast") {
      options.broadcast = false;
    } else if (a == "--bind-port") {
      if (!value(text) || !ParseNumber(text, 65535, options.port)) {
        std::cerr << "orvusim: --bind-port takes a port 0-65535\n";
        return false;
      }
    } else if (a == "--idle") {
      // Zero is refused, so the range is 1 to 86400 seconds, which is one day.
      if (!value(text) || !ParseNumber(text, 86400, options.idleSeconds) ||
          options.idleSeconds == 0) {
        std::cerr << "orvusim: --idle takes 1-86400 seconds\n";
        return false;
      }
    } else if (a == "--base") {
      if (!value(options.base)) return false;
    } else if (a == "--log") {
      if (!value(options.logFile)) return false;
    } else if (a == "--trace") {
      // An empty trace path is refused too, with no message of its own.
      if (!value(options.traceFile) || options.traceFile.empty()) return false;
    } else if (a == "--builtin") {
      if (!value(options.builtin)) return false;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "orvusim: unknown option " << a << "\n";
      return false;
    } else if (options.scenarioFile.empty()) {
      options.scenarioFile = a;
    } else {
      std::cerr << "orvusim: one scenario at a time\n";
      return false;
    }
  }
  if (help) return true;
  // Exactly one source is needed: both missing or both given is an error.
  if (options.scenarioFile.empty() == options.builtin.empty()) {
    std::cerr << "orvusim: give a scenario file or --builtin NAME\n";
    return false;
  }
  return true;
}

// The names follow the order of mode values 0-3 given for bits 0-1 in the device config. ModeOf
// and ModeNumber supply the index.
const char* ModeWord(uint8_t mode) {
  static const char* names[] = {"Blokada", "Konfiguracja", "Serwis", "Instalacja"};
  return names[orvu::ModeNumber(orvu::ModeOf(mode))];
}

}  // namespace

int main(int argc, char** argv) {
  orvu::PrepareConsole();
  // --version is recognised only as the sole argument. With other arguments ParseOptions treats it
  // as an unknown option.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "orvusim " ORVU_VERSION "\n";
    return 0;
  }
  Options options;
  bool help = false;
  if (!ParseOptions(argc, argv, options, help)) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }

  orvu::HoldStopRequests();

  try {
    orvu::Scenario scenario = options.builtin.empty() ? orvu::LoadScenarioFile(options.scenarioFile)
                                                      : orvu::BuiltinScenario(options.builtin);
    // Addresses are rebased after loading and before any device is added to the server.
    if (!options.base.empty()) orvu::RebaseAddresses(scenario, options.base);

    std::ofstream log;
    orvu::SimServerConfig config;
    config.port = uint16_t(options.port);
    config.listenBroadcast = options.broadcast;
    if (!options.logFile.empty()) {
      // Append mode keeps lines from earlier runs. The flush after each line makes the log
      // readable while the server runs.
      log.open(options.logFile, std::ios::app);
      if (!log) throw std::runtime_error("cannot write the log " + options.logFile);
      config.log = [&log](std::string_view line) { log << line << '\n' << std::flush; };
    }

    // A trace that cannot be written is told and the devices are served all the same.
    orvu::TraceFile trace([](const std::string& path, const std::error_code& error) {
      std::cerr << "orvusim: the trace " << path << " stopped: " << error.message()
                << "; it holds what came before\n";
    });
    if (!options.traceFile.empty()) {
      try {
        trace.Start(options.traceFile);
        config.record = [&trace](const orvu::DatagramEnds& ends, const uint8_t* data, size_t len) {
          trace.Record(ends, data, len);
        };
      } catch (const std::system_error& e) {
        std::cerr << "orvusim: cannot write the trace " << options.traceFile << ": "
                  << e.code().message() << "; serving without it\n";
      }
    }

    orvu::RealClock clock;
    // Declared after log and trace, so it is destroyed before them while its callbacks still refer
    // to both.
    orvu::SimUdpServer server(clock, config);
    // Each device is copied, so the --idle override leaves the scenario untouched. For example,
    // --idle 5 sets 5000 ms.
    for (orvu::SimDeviceConfig device : scenario.devices) {
      if (options.idleSeconds > 0) device.sessionIdleMs = int(options.idleSeconds * 1000);
      server.AddDevice(device);
    }
    server.Start();
    // The listing comes after Start, so Port() is read once the server is running; the usage says
    // port 0 picks a free one.
    for (size_t i = 0; i < server.DeviceCount(); ++i) {
      orvu::SimDevice& d = server.Device(i);
      std::cout << "orvusim: " << orvu::DevName(d.Id()) << " (type " << orvu::TypeCode(d.Id())
                << ", " << ModeWord(d.Mode())
                << (d.HoldsForeignSession() ? ", another program's session" : "") << ") on " << d.Ip() << ":" << server.Port()
                << "\n";
    }
    std::cout << "orvusim: scenario " << (scenario.name.empty() ? "-" : scenario.name) << ", "
              << server.DeviceCount() << " devices on port " << server.Port()
              << (options.broadcast ? ", discovery broadcasts heard on 0.0.0.0" : "")
              << "; " << orvu::StopRequestText() << "\n"
              << std::flush;

    // Blocks until a stop request arrives. The server is stopped before the log and trace go away.
    orvu::WaitForStopRequest();
    server.Stop();
    std::cout << "orvusim: stopped\n";
  } catch (const std::exception& e) {
    std::cerr << "orvusim: " << e.what() << "\n";
    return kExitFailure;
  }
  return 0;
}
