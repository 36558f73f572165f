// The traced endpoint on real loopback sockets: what it sends, broadcasts and receives is in
// the trace with both ends, and what it cannot send is not.
#include "comm/traced_endpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "comm/posix_udp.h"
#include "comm/udpdev.h"
#include "tests/comm/loopback_peer.h"
#include "tests/comm/pcap_read.h"

namespace orvu::test {
namespace {

TEST(TracedEndpoint, RecordsWhatPassesWithBothEnds) {
  LoopbackPeer a("127.0.0.2"), b("127.0.0.3", a.Port());
  a.Serve([](const Bytes& request) { return std::vector<Bytes>{Bytes(request.rbegin(), request.rend())}; });
  UdpConfig config;
  config.bindIp = "127.0.0.1";
  config.bindPort = 0;
  config.devicePort = a.Port();
  config.broadcastTo = {{"127.0.0.2", a.Port()}, {"127.0.0.3", a.Port()}};
  PosixUdpEndpoint socket(config);
  const std::string path =
      testing::TempDir() + "traced-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".pcap";
  TraceFile trace;
  trace.Start(path);
  TracedEndpoint traced(socket, trace, {"127.0.0.1", [&] { return socket.LocalPort(); }});

  const uint8_t hello[] = {1, 2, 3};
  traced.Send("127.0.0.2", a.Port(), hello, sizeof hello);
  uint8_t buf[64];
  std::string from;
  ASSERT_EQ(traced.Receive(buf, sizeof buf, 1000, &from), 3u);
  EXPECT_EQ(from, "127.0.0.2");
  traced.Broadcast(hello, 2);
  EXPECT_EQ(traced.Receive(buf, sizeof buf, 1000), 2u);  // a's answer; b stays silent
  // A send the system refuses (port 0) raises as before and leaves no record.
  EXPECT_THROW(traced.Send("127.0.0.2", 0, hello, 1), std::system_error);
  EXPECT_EQ(traced.Receive(buf, sizeof buf, 0), 0u);  // nothing: no record
  trace.Stop();

  const uint32_t self = ParseIp("127.0.0.1"), ipA = ParseIp("127.0.0.2"), ipB = ParseIp("127.0.0.3");
  const uint16_t port = socket.LocalPort(), dev = a.Port();
  struct Expected {
    DatagramEnds ends;
    Bytes payload;
  };
  const std::vector<Expected> expected = {
      {{self, port, ipA, dev}, {1, 2, 3}},
      {{ipA, dev, self, port}, {3, 2, 1}},
      {{self, port, ipA, dev}, {1, 2}},
      {{self, port, ipB, dev}, {1, 2}},
      {{ipA, dev, self, port}, {2, 1}},
  };
  const TraceRead read = ReadTrace(path);
  ASSERT_EQ(read.packets.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const DatagramEnds& got = read.packets[i].ends;
    const DatagramEnds& want = expected[i].ends;
    EXPECT_EQ(got.srcIp, want.srcIp) << i;
    EXPECT_EQ(got.srcPort, want.srcPort) << i;
    EXPECT_EQ(got.dstIp, want.dstIp) << i;
    EXPECT_EQ(got.dstPort, want.dstPort) << i;
    EXPECT_EQ(read.packets[i].payload, expected[i].payload) << i;
  }
  // b's thread records what it hears on its own time: waited for, boundedly.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (b.Received().empty() && std::chrono::steady_clock::now() < patience)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(b.Received().size(), 1u);
  std::filesystem::remove(path);
}

// Without a running trace nothing is recorded and everything still passes.
TEST(TracedEndpoint, WithoutATraceEverythingPasses) {
  LoopbackPeer a("127.0.0.2");
  a.Serve([](const Bytes& request) { return std::vector<Bytes>{request}; });
  UdpConfig config;
  config.bindIp = "127.0.0.1";
  config.bindPort = 0;
  config.devicePort = a.Port();
  config.broadcastTo = {{"127.0.0.2", a.Port()}};
  TraceFile trace;
  TracedEndpoint traced(std::make_unique<PosixUdpEndpoint>(config), trace, {});
  const uint8_t hello[] = {9};
  traced.Broadcast(hello, 1);
  uint8_t buf[8];
  std::string from;
  EXPECT_EQ(traced.Receive(buf, sizeof buf, 1000, &from), 1u);
  EXPECT_EQ(from, "127.0.0.2");
  EXPECT_EQ(traced.DevicePort(), a.Port());
  EXPECT_EQ(traced.BroadcastTargets().size(), 1u);
}

}  // namespace
}  // namespace orvu::test
