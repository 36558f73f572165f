// The endpoint options every command takes, before or after it.
#include "app/orvuq46-cli/endpoint_options.h"

#include <gtest/gtest.h>

#include "app/orvuq46-cli/cli_args.h"

namespace orvu {
namespace {

using Targets = std::vector<std::pair<std::string, uint16_t>>;

TEST(EndpointOptions, AddressAsksDirectlyBesidesTheBroadcast) {
  const struct {
    std::vector<std::string> args;
    Targets expected;
  } rows[] = {
      {{"discover"}, {{"255.255.255.255", 45389}}},
      {{"discover", "--address", "10.9.0.7"}, {{"255.255.255.255", 45389}, {"10.9.0.7", 45389}}},
      {{"--address", "10.9.0.7", "show", "K46_00125", "--address", "10.9.1.8:40000"},
       {{"255.255.255.255", 45389}, {"10.9.0.7", 45389}, {"10.9.1.8", 40000}}},
      {{"discover", "--device-port", "40001", "--address", "10.9.0.7"},
       {{"255.255.255.255", 40001}, {"10.9.0.7", 40001}}},
      {{"--address", "127.0.0.3", "discover", "--broadcast-to", "127.0.0.2"},
       {{"127.0.0.2", 45389}, {"127.0.0.3", 45389}}},
      // Every option with a value takes it after "=" as well.
      {{"--address=10.9.0.7:40000", "discover", "--broadcast-to=127.0.0.2", "--device-port=40001"},
       {{"127.0.0.2", 40001}, {"10.9.0.7", 40000}}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = row.args;
    EXPECT_EQ(TakeEndpointOptions(args).broadcastTo, row.expected) << row.args[0];
    // A remaining word starting with "--address" would mean the option, in either form, was not
    // consumed.
    for (const std::string& word : args) EXPECT_EQ(word.rfind("--address", 0), std::string::npos);
  }
  // The local end alone may ask for any free port.
  std::vector<std::string> local{"discover", "--local=127.0.0.1:0"};
  // Port 0 is allowed only for the local end; the same 0 after --address or --broadcast-to is
  // refused below.
  EXPECT_EQ(TakeEndpointOptions(local).bindPort, 0);
  // Refused cases: no value, a three-part address, a serial in place of an address, a port above
  // 65535, port 0, and an empty value after "=".
  for (std::vector<std::string> bad : {std::vector<std::string>{"discover", "--address"},
                                       {"discover", "--address", "10.9.0"},
                                       {"discover", "--address", "K46_00125"},
                                       {"discover", "--address", "10.9.0.7:70000"},
                                       {"discover", "--address", "10.9.0.7:0"},
                                       {"discover", "--broadcast-to=10.9.0.255:0"},
                                       {"discover", "--address="}})
    EXPECT_THROW(TakeEndpointOptions(bad), UsageError) << bad.back();
}

// --trace FILE anywhere, once; a command's own value that happens to read "--trace" is left
// to the command.
TEST(EndpointOptions, TraceTakesItsFileOnce) {
  // TakeTraceOption returns the file, or nothing without --trace, and removes the option and its
  // value from args. A space inside an "=" value stays part of the file name. A "--trace" that is
  // the value of -o is left to the command.
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> trace;
    std::vector<std::string> rest;
  } rows[] = {
      {{"discover"}, std::nullopt, {"discover"}},
      {{"--trace", "site.pcap", "report", "--all", "--dir", "raporty"}, "site.pcap", {"report", "--all", "--dir", "raporty"}},
      {{"show", "K46_00125", "--trace=a b.pcap"}, "a b.pcap", {"show", "K46_00125"}},
      {{"report", "K46_00125", "-o", "--trace"}, std::nullopt, {"report", "K46_00125", "-o", "--trace"}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = row.args;
    EXPECT_EQ(TakeTraceOption(args), row.trace) << row.args.back();
    EXPECT_EQ(args, row.rest);
  }
  // A missing value, an empty value after "=", and a second --trace, whatever the form of either,
  // each give a UsageError.
  for (std::vector<std::string> bad : {std::vector<std::string>{"discover", "--trace"},
                                       {"discover", "--trace="},
                                       {"--trace", "a.pcap", "discover", "--trace=b.pcap"}})
    EXPECT_THROW(TakeTraceOption(bad), UsageError) << bad.back();
}

}  // namespace
}  // namespace orvu
