// orvuq46-cli: the product's endpoint (or a lab one), the stopping signals, and one command.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/orvuq46-cli/cli.h"
#include "app/orvuq46-cli/cli_args.h"
#include "app/orvuq46-cli/cli_endpoint.h"
#include "app/orvuq46-cli/cli_trace.h"
#include "app/orvuq46-cli/endpoint_options.h"
#include "app/orvuq46-cli/interrupt.h"
#include "comm/console.h"
#include "comm/traced_endpoint.h"

int main(int argc, char** argv) {
  // Arguments arrive in UTF-8 on Windows too: the program's manifest makes it the code page.
  orvu::PrepareConsole();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "orvuq46-cli " ORVU_VERSION "\n";
    return orvu::kExitOk;
  }
  orvu::UdpConfig config;
  std::optional<std::string> tracePath;
  try {
    config = orvu::TakeEndpointOptions(args);
    tracePath = orvu::TakeTraceOption(args);
  } catch (const orvu::UsageError& e) {
    std::cerr << "orvuq46-cli: " << e.what() << '\n' << orvu::HelpHint(e.command);
    return orvu::kExitUsage;
  }
  // Every command, short or long, may hold a session when a signal comes: the handlers let it
  // close.
  orvu::HandleStopSignals();
  orvu::CliEndpoint endpoint(config);
  if (!tracePath) return orvu::RunCli(args, endpoint, std::cout, std::cerr);
  // The trace outlives the endpoint that records into it.
  orvu::TraceFile trace(orvu::TraceFailureTeller(std::cerr));
  orvu::StartTrace(trace, *tracePath, std::cerr);
  orvu::TracedEndpoint traced(endpoint, trace, {config.bindIp, [&endpoint] { return endpoint.LocalPort(); }});
  return orvu::RunCli(args, traced, std::cout, std::cerr);
}
