// One endpoint shared by several devices through a ReplyRouter, over real loopback sockets: each
// lane hears only its own device, keeps what came while nobody waited, and a device's
// transactions through its lane follow the same rules as on the endpoint itself.
#include "comm/reply_router.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "comm/frames.h"
#include "comm/udpdev.h"
#include "tests/comm/loopback_peer.h"

namespace orvu::test {
namespace {

constexpr uint32_t kA = ControllerId(11), kB = ControllerId(12), kStranger = ControllerId(13);

Bytes Take(Endpoint& lane, int timeoutMs, std::string* from = nullptr) {
  Bytes buf(kReceiveBufferSize);
  buf.resize(lane.Receive(buf.data(), buf.size(), timeoutMs, from));
  return buf;
}

TEST(ReplyRouter, EachLaneHearsOnlyItsDeviceAndKeepsWhatNobodyAwaited) {
  LoopbackLan lan(2);
  ReplyRouter router(*lan.endpoint);
  Endpoint& a = router.Lane(kA);
  Endpoint& b = router.Lane(kB);
  EXPECT_EQ(&router.Lane(kA), &a);

  const uint16_t tool = lan.endpoint->LocalPort();
  const Bytes forA = PlainReply('O', kA, {1, 2, 3, 4});
  const Bytes forB = PlainReply('O', kB, {5, 6, 7, 8});
  // Sent before anyone waits, the one for B first; junk and a stranger's reply in between.
  lan.Peer(1).SendTo("127.0.0.1", tool, forB);
  lan.Peer(0).SendTo("127.0.0.1", tool, Bytes{'M', 'M', 'D'});
  lan.Peer(0).SendTo("127.0.0.1", tool, PlainReply('O', kStranger, {0, 0, 0, 0}));
  lan.Peer(0).SendTo("127.0.0.1", tool, forA);

  std::string from;
  EXPECT_EQ(Take(a, 1000, &from), forA);
  EXPECT_EQ(from, "127.0.0.2");
  EXPECT_EQ(Take(a, 0), Bytes{});  // neither the junk nor the stranger's reached it
  EXPECT_EQ(Take(b, 1000, &from), forB);
  EXPECT_EQ(from, "127.0.0.3");
  EXPECT_EQ(Take(b, 50), Bytes{});
}

TEST(ReplyRouter, ALaneKeepsTheNewestWhenNobodyTakesThem) {
  LoopbackLan lan(1);
  ReplyRouter router(*lan.endpoint);
  Endpoint& a = router.Lane(kA);
  const size_t sent = ReplyRouter::kLaneQueue + 6;
  for (size_t i = 0; i < sent; ++i)
    lan.Peer().SendTo("127.0.0.1", lan.endpoint->LocalPort(),
                      PlainReply('O', kA, {uint8_t(i), 0, 0, 0}));
  // The receiving thread takes them in while this one does not.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<int> firstBytes;
  for (Bytes got = Take(a, 0); !got.empty(); got = Take(a, 0)) firstBytes.push_back(got[kPlainPayloadOffset]);
  ASSERT_EQ(firstBytes.size(), ReplyRouter::kLaneQueue);
  EXPECT_EQ(firstBytes.front(), int(sent - ReplyRouter::kLaneQueue));
  EXPECT_EQ(firstBytes.back(), int(sent - 1));
}

// Two devices asked at once, round after round, on one endpoint: without lanes either thread
// would take the other device's reply off the socket and discard it, costing that device a
// try. Through lanes each gets its own reply at the first try.
TEST(ReplyRouter, TransactionsSideBySideEachTakeTheirOwnReply) {
  LoopbackLan lan(2);
  const uint32_t ids[2] = {kA, kB};
  for (int p = 0; p < 2; ++p) {
    const uint32_t mine = ids[p];
    lan.Peer(p).Serve([mine](const Bytes& request) {
      return std::vector<Bytes>{PlainReply(request[3], mine, {uint8_t(mine), 1, 2, 3})};
    });
  }
  ReplyRouter router(*lan.endpoint);
  constexpr int kRounds = 50;
  int answered[2] = {0, 0};
  std::thread threads[2];
  for (int p = 0; p < 2; ++p) {
    threads[p] = std::thread([&, p] {
      UdpDev dev(ids[p], lan.PeerAddress(p), 2);
      dev.endpoint = &router.Lane(ids[p]);
      for (int r = 0; r < kRounds; ++r) {
        uint8_t payload[4] = {};
        if (dev.Transact('O', sizeof payload, payload) == 4 && payload[0] == uint8_t(ids[p])) ++answered[p];
      }
      dev.online = false;  // nothing to close
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered[0], kRounds);
  EXPECT_EQ(answered[1], kRounds);
  // One request a round: no try was lost to the other device's traffic.
  EXPECT_EQ(lan.Peer(0).Received().size(), size_t(kRounds));
  EXPECT_EQ(lan.Peer(1).Received().size(), size_t(kRounds));
}

// The rules of one transaction hold through a lane: a reply later than the wait fails its try,
// and is taken as the reply by the next try, as on the endpoint itself.
TEST(ReplyRouter, ALateReplyCountsForTheNextTryAsOnThePlainEndpoint) {
  LoopbackLan lan(1, 100);
  std::atomic<int> requests{0};
  std::thread late;
  lan.Peer().Serve([&](const Bytes&) {
    if (requests++ == 0) {
      late = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        lan.Peer().SendTo("127.0.0.1", lan.endpoint->LocalPort(), PlainReply('O', kA, {9, 9, 9, 9}));
      });
    }
    return std::vector<Bytes>{};
  });
  ReplyRouter router(*lan.endpoint, 100);
  UdpDev dev(kA, lan.PeerAddress(), 2);
  dev.endpoint = &router.Lane(kA);
  uint8_t payload[4] = {};
  EXPECT_EQ(dev.Transact('O', sizeof payload, payload), 4);
  EXPECT_EQ(payload[0], 9);
  EXPECT_EQ(requests.load(), 2);
  late.join();
  dev.online = false;
}

}  // namespace
}  // namespace orvu::test
