/*
 * Runs the discover command in-process against three loopback devices: two controllers, one of
 * them locked with another program's session, and a device of another type that answers but is
 * filtered out. The text and JSON listings are checked for order, mode names and session flags.
 * The --interfaces listing is checked to send nothing. A stub endpoint that refuses every send
 * checks how a refused broadcast becomes status 12 and one error line.
 */
#include <nlohmann/json.hpp>

#include "comm/failure_cause.h"
#include "comm/identity.h"
#include "sim/scenario.h"
#include "tests/app/cli_fixture.h"
#include "tests/loopback_addresses.h"

namespace orvu::test {
namespace {

class CliDiscover : public CliFixture {
 protected:
  void SetUp() override {
    ORVU_SKIP_WITHOUT_LOOPBACK_ADDRESSES();
    server.AddDevice(SmallInstallation(1201, "127.0.0.2", 2));
    SimDeviceConfig locked = SmallInstallation(77, "127.0.0.3", 0);
    locked.mode = 0;  // Blokada, and a session held by another program
    locked.foreignSession = SimForeignSession::kHeld;
    server.AddDevice(locked);
    SimDeviceConfig terminal;  // answers discovery, but is no controller of ours
    terminal.id = MakeIdentity(101, 5);
    terminal.ip = "127.0.0.4";
    server.AddDevice(terminal);
    Serve();
  }
};

// Set order is identity order, not the order of the answers; the terminal fails the filter.
TEST_F(CliDiscover, ListsTheControllersInSetOrder) {
  const CliRun run = Run({"discover"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Serial 77 sorts before 1201, so K46_00077 leads even though it was added second; modes 0 and 2
  // print as Blokada and Serwis.
  EXPECT_EQ(run.out, " K46_00077,  127.0.0.3,  Blokada\n K46_01201,  127.0.0.2,  Serwis\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliDiscover, JsonCarriesTheSameDevicesAsData) {
  const CliRun run = Run({"discover", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto list = nlohmann::json::parse(run.out);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "K46_00077");
  // The raw identity, built from type 346 and serial 77, is carried next to its K46_00077 name.
  EXPECT_EQ(list[0]["id"], MakeIdentity(346, 77));
  EXPECT_EQ(list[0]["ip"], "127.0.0.3");
  EXPECT_EQ(list[0]["mode"], 0);
  EXPECT_EQ(list[0]["modeText"], "Blokada");
  // True only for the device whose simulated session is held by another program.
  EXPECT_EQ(list[0]["session"], true);
  EXPECT_EQ(list[1]["name"], "K46_01201");
  EXPECT_EQ(list[1]["modeText"], "Serwis");
  EXPECT_EQ(list[1]["session"], false);
}

// Where a search sends, without searching: here the lab's device addresses, nothing else.
TEST_F(CliDiscover, InterfacesListsTheTargetsOfASearchAndSendsNothing) {
  const std::string port = std::to_string(server.Port());
  auto pad = [](std::string address) {
    address.resize(21, ' ');
    return address;
  };
  const CliRun run = Run({"discover", "--interfaces"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, pad("127.0.0.2:" + port) + "  asked directly\n" + pad("127.0.0.3:" + port) +
                         "  asked directly\n" + pad("127.0.0.4:" + port) + "  asked directly\n");
  EXPECT_EQ(run.err, "");
  uint8_t datagram[64];
  EXPECT_EQ(endpoint->Receive(datagram, sizeof datagram, 100), 0u);  // no answer: nothing was asked

  const auto list = nlohmann::json::parse(Run({"discover", "--interfaces", "--json"}).out);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["ip"], "127.0.0.2");
  EXPECT_EQ(list[0]["port"], server.Port());
  // Directly asked addresses carry an empty interface name.
  EXPECT_EQ(list[0]["interface"], "");
}

// An endpoint whose every send the system refuses with one errno.
class RefusingEndpoint : public Endpoint {
 public:
  explicit RefusingEndpoint(int error) : error_(error) {}
  void Send(const std::string& ip, uint16_t port, const uint8_t*, size_t) override {
    throw EndpointError(error_, "UDP send to " + ip + ":" + std::to_string(port), ip, port);
  }
  void Broadcast(const uint8_t* data, size_t len) override { Send("255.255.255.255", kUdpPort, data, len); }
  size_t Receive(uint8_t*, size_t, int, std::string*) override { return 0; }
  uint16_t DevicePort() const override { return kUdpPort; }

 private:
  int error_;
};

// A search the system refuses names the cause the window names, then the system's words.
TEST(CliDiscoverRefused, TheCauseComesFirstTheSystemsWordsAfter) {
  // ENETUNREACH and EPERM get a cause and advice ahead of the system's text in parentheses; EMFILE
  // has none, so only the send's own message follows the program name.
  const struct {
    int error;
    const char* line;
  } cases[] = {
      {ENETUNREACH,
       "orvuq46-cli: no network: no network interface is up with a route to search on; connect the cable or "
       "bring an interface up, then try again (UDP send to 255.255.255.255:45389: Network is unreachable)\n"},
      {EPERM,
       "orvuq46-cli: the system refused the discovery broadcast to UDP port 45389 (a firewall rule?); allow it, "
       "then try again (UDP send to 255.255.255.255:45389: Operation not permitted)\n"},
      {EMFILE, "orvuq46-cli: UDP send to 255.255.255.255:45389: Too many open files\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    RefusingEndpoint endpoint(c.error);
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"discover"}, endpoint, out, err), 12);
    EXPECT_EQ(err.str(), c.line);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace orvu::test
