// The socket layer under the endpoint and the simulator, on both systems (Winsock under Wine):
// endpoints talk to each other on 127.0.0.1, which every system binds as asked.
#include "comm/udp_socket.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "comm/failure_cause.h"
#include "comm/posix_udp.h"

namespace orvu::test {
namespace {

UdpConfig OnLoopback(uint16_t port = 0) {
  UdpConfig c;
  c.bindIp = "127.0.0.1";
  c.bindPort = port;
  c.broadcastTo = {};
  return c;
}

TEST(UdpSocket, APortHeldIsThePortHeldCauseNamingAddressAndPortInTheSystemsWords) {
  PosixUdpEndpoint holder(OnLoopback());
  try {
    // The holder's real port, as the system chose it, not the 0 it was asked for.
    PosixUdpEndpoint second(OnLoopback(holder.LocalPort()));
    FAIL() << "a second endpoint took the port";
  } catch (const EndpointError& e) {
    EXPECT_EQ(CommFailureCause(e), FailureCause::kPortHeld);
    EXPECT_EQ(PortOf(e, 0), holder.LocalPort());
    const std::string what = e.what();
    EXPECT_NE(what.find("127.0.0.1:" + std::to_string(holder.LocalPort())), std::string::npos) << what;
    EXPECT_NE(what.find("Address already in use"), std::string::npos) << what;
  }
}

// Three datagrams are queued in order: empty, 3 bytes and 100 bytes. The receives then show which
// ones arrive and how much of each.
TEST(UdpSocket, ReceiveWaitsOnlyWhenAskedCutsALongDatagramAndNamesTheSender) {
  PosixUdpEndpoint tool(OnLoopback());
  PosixUdpEndpoint device(OnLoopback());
  uint8_t buf[kReceiveBufferSize];
  EXPECT_EQ(tool.Receive(buf, sizeof buf, 0), 0u);  // nothing queued: at once

  const std::vector<uint8_t> empty, three{1, 2, 3}, longer(100, 7);
  device.Send("127.0.0.1", tool.LocalPort(), empty.data(), 0);
  device.Send("127.0.0.1", tool.LocalPort(), three.data(), three.size());
  device.Send("127.0.0.1", tool.LocalPort(), longer.data(), longer.size());
  std::string from;
  // The empty datagram carries nothing and is passed over.
  ASSERT_EQ(tool.Receive(buf, sizeof buf, 1000, &from), 3u);
  EXPECT_EQ(from, "127.0.0.1");
  EXPECT_EQ(buf[2], 3);
  // A datagram longer than the buffer is cut to it, as POSIX sockets do.
  EXPECT_EQ(tool.Receive(buf, 10, 1000, &from), 10u);
  EXPECT_EQ(buf[9], 7);
  // The 90 bytes cut from the long datagram are gone: nothing is left queued, so a zero-wait
  // receive returns 0.
  EXPECT_EQ(tool.Receive(buf, sizeof buf, 0), 0u);
}

// After a datagram goes to a port nobody holds, both a waiting and a non-waiting Receive must
// report no data instead of raising what the system says about the unreachable port.
TEST(UdpSocket, ASendToAClosedPortLeavesTheNextReceiveSilent) {
  PosixUdpEndpoint tool(OnLoopback());
  uint16_t closed = 0;
  {
    // Closed at the brace, so its port is known but no longer bound.
    PosixUdpEndpoint gone(OnLoopback());
    closed = gone.LocalPort();
  }
  const uint8_t byte = 1;
  tool.Send("127.0.0.1", closed, &byte, 1);
  uint8_t buf[16];
  EXPECT_EQ(tool.Receive(buf, sizeof buf, 100), 0u);
  EXPECT_EQ(tool.Receive(buf, sizeof buf, 0), 0u);
}

TEST(UdpSocket, AnAddressThatIsNoIpv4IsRefusedBeforeAnythingIsSent) {
  PosixUdpEndpoint tool(OnLoopback());
  const uint8_t byte = 1;
  try {
    // Only three parts, so the send must fail with invalid_argument.
    tool.Send("127.0.0", 1000, &byte, 1);
    FAIL() << "sent";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::invalid_argument);
  }
  // An empty address is refused the same way.
  EXPECT_THROW(PosixUdpEndpoint(OnLoopback()).Send("", 1000, &byte, 1), std::system_error);
}

TEST(UdpSocket, Ipv4TextAsBothSystemsReadIt) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t address;
  };
  const Case cases[] = {
      {"127.0.0.1", true, 0x7F000001}, {"255.255.255.255", true, 0xFFFFFFFF},
      {"0.0.0.0", true, 0},           {"192.168.1.254", true, 0xC0A801FE},
      {"256.0.0.1", false, 0},        {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},        {" 1.2.3.4", false, 0},
      {"1.2.3.4 ", false, 0},         {"a.b.c.d", false, 0},
      {"", false, 0},                 {"1.2.3.-4", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t address = 0;
    EXPECT_EQ(ParseIpv4Text(c.text, &address), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(address, c.address) << c.text;
    }
  }
}

TEST(UdpSocket, AWakeEndsAWaitOnAnotherThread) {
  UdpWake wake;
  PosixUdpEndpoint quiet(OnLoopback());
  const UdpSocket idle = OpenUdpSocket("127.0.0.1", 0, {.nonBlocking = true});
  ASSERT_NE(idle, kNoUdpSocket);
  std::vector<bool> readable;
  std::thread waker([&] { wake.Signal(); });
  // Without an end of its own: only the wake can end this wait.
  EXPECT_EQ(UdpWaitReadable({idle, wake.Handle()}, readable, -1), 1);
  waker.join();
  // One flag per handle, in the order passed: the idle socket stays unreadable and only the wake
  // reads as ready, matching the count of 1 returned.
  EXPECT_EQ(readable, (std::vector<bool>{false, true}));
  CloseUdpSocket(idle);
}

}  // namespace
}  // namespace orvu::test
