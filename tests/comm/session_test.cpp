// Status, session opening with key derivation, keep-alive, closing, and the keep-alive
// schedule, against scripted controllers on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "comm/udpdev.h"
#include "tests/comm/loopback_peer.h"
#include "tests/comm/raised.h"
#include "tests/comm/scripted_controller.h"

namespace orvu::test {
namespace {

// Every device record in this file uses this one identity, and each scripted controller is built
// with it, so their replies match it.
constexpr uint32_t kId = ControllerId(600);
constexpr int kSilenceMs = 40;

// Byte i is first + 13*i, cut to eight bits. For first 0x77, byte 15 is 0x77 + 195 = 0x13A, which
// becomes 0x3A. The two rounds below therefore open with different seeds and must derive different
// keys.
Bytes Seed(uint8_t first) {
  Bytes s(16);
  for (int i = 0; i < 16; ++i) s[i] = static_cast<uint8_t>(first + 13 * i);
  return s;
}

// Each case sets the record's state, answers the status query with a block of the given size, and
// checks what Status returns and leaves behind.
TEST(Status, RulesOfTheStatusBlock) {
  struct Case {
    const char* what;
    size_t size;
    uint8_t mark, reported;
    bool onlineBefore, sessionBefore;
    uint16_t modeBefore;
    bool result, online, changed, session;
    uint16_t mode;
  };
  // The cases show these rules. Mark '0' fails the query and takes the device offline. A 17-byte
  // block fails like mark '0' but keeps the session and mode. A reported 0x02 clears a held
  // session, while 0x82 keeps it. The changed flag is preset to true, so an expected false shows
  // Status cleared it because neither the online state nor the mode moved.
  const Case cases[] = {
      {"comes online", 16, '1', 0x02, false, false, 0x02, true, true, true, false, 0x02},
      {"nothing new", 16, '1', 0x02, true, false, 0x02, true, true, false, false, 0x02},
      {"mode changes", 16, '1', 0x03, true, false, 0x02, true, true, true, false, 0x03},
      {"mark 0 while online", 16, '0', 0x02, true, false, 0x02, false, false, true, false, 0x02},
      {"mark 0 while offline", 16, '0', 0x02, false, false, 0x02, false, false, false, false, 0x02},
      {"17-byte block", 17, '1', 0x02, true, true, 0x82, false, false, true, true, 0x82},
      {"session ended", 16, '1', 0x02, true, true, 0x82, true, true, true, false, 0x02},
      {"session held", 16, '1', 0x82, true, true, 0x82, true, true, false, true, 0x82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackLan lan(1);
    // Byte 2 of the block carries the reported mode and byte 3 the mark. Every other byte stays
    // zero, so only these two drive the outcome.
    lan.Peer().Serve([&](const Bytes&) {
      Bytes block(c.size, 0);
      block[2] = c.reported;
      block[3] = c.mark;
      return std::vector<Bytes>{PlainReply('O', kId, block)};
    });
    UdpDev dev(kId, lan.PeerAddress(), c.modeBefore);
    dev.endpoint = lan.endpoint.get();
    dev.online = c.onlineBefore;
    dev.session = c.sessionBefore;
    dev.changed = true;
    EXPECT_EQ(dev.Status(), c.result);
    EXPECT_EQ(dev.online, c.online);
    EXPECT_EQ(dev.changed, c.changed);
    EXPECT_EQ(dev.session, c.session);
    EXPECT_EQ(dev.mode, c.mode);
    // Without this, the record's destruction would try to close the session, and the peer here
    // only answers 'O'.
    dev.online = false;  // leave quietly
  }
}

TEST(Session, KeyIsTheSeedEncryptedUnderItselfAndSignsWhatTheControllerChecks) {
  LoopbackLan lan(1);
  ScriptedController ctrl(lan.Peer(), kId);
  UdpDev dev(kId, lan.PeerAddress(), 0x02);
  dev.endpoint = lan.endpoint.get();
  for (uint8_t first : {0x11, 0x77}) {
    const Bytes seed = Seed(first);
    ctrl.Edit([&](ScriptedController& c) { c.seed = seed; });
    // Setting seq to 999 first makes the reset to 0 by OpenSession visible. The keep-alive then
    // moves it to 1.
    dev.seq = 999;
    dev.OpenSession();
    EXPECT_TRUE(dev.session);
    EXPECT_EQ(dev.seq, 0);
    EXPECT_EQ(Bytes(dev.key, dev.key + 16), ReferenceAesEncrypt(seed.data(), seed.data()));
    dev.KeepAlive();
    EXPECT_EQ(dev.seq, 1);
  }
  // Each round is heard as K, O, S. The close adds a status query and then 's', and signatures
  // must check under each seed's key.
  EXPECT_EQ(ctrl.Commands(), "KOSKOS");
  EXPECT_TRUE(ctrl.AllSignaturesValid());
  dev.CloseSession();
  EXPECT_FALSE(dev.session);
  EXPECT_EQ(ctrl.Commands(), "KOSKOSOs");
  EXPECT_TRUE(ctrl.AllSignaturesValid());
}

TEST(Session, ASeedOfAnotherLengthIsRefused) {
  // Sizes on both sides of 16 and an empty seed are all refused the same way.
  for (size_t size : {0u, 15u, 17u}) {
    SCOPED_TRACE(size);
    LoopbackLan lan(1, kSilenceMs);  // an empty seed makes a frame too short: silence
    ScriptedController ctrl(lan.Peer(), kId);
    ctrl.Edit([&](ScriptedController& c) { c.seed = Bytes(size, 0x33); });
    UdpDev dev(kId, lan.PeerAddress(), 0x02);
    dev.endpoint = lan.endpoint.get();
    // The key is prefilled so the last check shows a refused seed leaves the stored key untouched.
    std::memset(dev.key, 0xAB, 16);
    EXPECT_EQ(ErrorCode([&] { dev.OpenSession(); }), ErrCode::kSessionRefused);
    EXPECT_FALSE(dev.session);
    EXPECT_EQ(Bytes(dev.key, dev.key + 16), Bytes(16, 0xAB));
  }
}

TEST(Session, NeedSessionByState) {
  struct Case {
    const char* what;
    uint8_t controllerMode;
    bool session;
    std::optional<ErrCode> code;
    const char* sent;
    bool sessionAfter;
  };
  // With mode 0x82 the controller holds a session. If the record holds it too, only the status
  // query goes out; otherwise kForeignSession is raised. With mode 0x02 a session is opened,
  // sending "OK", even when the record believed it held one.
  const Case cases[] = {
      {"own session", 0x82, true, std::nullopt, "O", true},
      {"foreign session", 0x82, false, ErrCode::kForeignSession, "O", false},
      {"free", 0x02, false, std::nullopt, "OK", true},
      {"lost session", 0x02, true, std::nullopt, "OK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackLan lan(1);
    ScriptedController ctrl(lan.Peer(), kId);
    ctrl.Edit([&](ScriptedController& s) {
      s.mode = c.controllerMode;
      s.trackSession = false;
    });
    UdpDev dev(kId, lan.PeerAddress(), c.controllerMode);
    dev.endpoint = lan.endpoint.get();
    dev.session = c.session;
    // Starting from 50 makes the reset to 0 visible in the cases that open a session.
    dev.seq = 50;
    EXPECT_EQ(ErrorCode([&] { dev.NeedSession(); }), c.code);
    EXPECT_EQ(ctrl.Commands(), c.sent);
    EXPECT_EQ(dev.session, c.sessionAfter);
    if (std::string(c.sent) == "OK") {
      EXPECT_EQ(dev.seq, 0);
    }
    dev.online = false;
  }
}

TEST(Session, NeedSessionOfASilentDeviceRaisesCode1) {
  LoopbackLan lan(1, kSilenceMs);
  UdpDev dev(kId, lan.PeerAddress(), 0x02);
  dev.endpoint = lan.endpoint.get();
  EXPECT_EQ(ErrorCode([&] { dev.NeedSession(); }), ErrCode::kNoAnswer);
  EXPECT_FALSE(dev.online);
  // Three datagrams reached the peer: the status query was tried three times before NeedSession
  // gave up with kNoAnswer.
  EXPECT_EQ(lan.Peer().Received().size(), 3u);
}

TEST(Session, KeepAliveAndCloseSendNothingWithoutAnOnlineSession) {
  // The first pass covers an offline record with a session. The second covers an online one
  // without a session. Neither sends anything.
  for (bool online : {false, true}) {
    LoopbackLan lan(1);
    ScriptedController ctrl(lan.Peer(), kId);
    UdpDev dev(kId, lan.PeerAddress(), 0x82);
    dev.endpoint = lan.endpoint.get();
    dev.online = online;
    dev.session = !online;
    dev.KeepAlive();
    dev.CloseSession();
    EXPECT_EQ(ctrl.Commands(), "");
  }
}

TEST(Session, FailuresLeaveTheSessionSet) {
  LoopbackLan lan(1, kSilenceMs);
  ScriptedController ctrl(lan.Peer(), kId);
  ctrl.Edit([](ScriptedController& c) {
    c.mode = 0x82;
    // Keep-alives are answered with 0x15 rather than the single acknowledgement byte, so KeepAlive
    // raises kNoAck.
    c.replies['S'] = {0x15};
  });
  uint8_t key[16] = {1, 2, 3};
  ctrl.SetKey(key);
  UdpDev dev(kId, lan.PeerAddress(), 0x82);
  dev.endpoint = lan.endpoint.get();
  dev.session = true;
  std::memcpy(dev.key, key, 16);

  EXPECT_EQ(ErrorCode([&] { dev.KeepAlive(); }), ErrCode::kNoAck);
  EXPECT_TRUE(dev.session);

  // Only commands sent after this point are compared below.
  const size_t before = ctrl.Commands().size();
  ctrl.Edit([](ScriptedController& c) { c.statusSilent = true; });
  dev.CloseSession();  // the status query fails: nothing else is sent
  EXPECT_TRUE(dev.session);
  EXPECT_EQ(ctrl.Commands().substr(before), "OOO");
  // The session is cleared by hand so the record's destruction does not try to close it again
  // against a silent controller.
  dev.session = false;
}

TEST(Session, DestructionClosesTheSessionAndSwallowsFailure) {
  LoopbackLan lan(1, kSilenceMs);
  ScriptedController ctrl(lan.Peer(), kId);
  ctrl.Edit([](ScriptedController& c) { c.mode = 0x82; });
  {
    UdpDev dev(kId, lan.PeerAddress(), 0x82);
    dev.endpoint = lan.endpoint.get();
    dev.session = true;
    // The record is given the controller's key so the closing command is signed in a way the
    // controller accepts.
    std::memcpy(dev.key, ctrl.Key(), 16);
  }
  const std::string closed = ctrl.Commands();
  EXPECT_EQ(closed.back(), 's');
  EXPECT_TRUE(ctrl.AllSignaturesValid());

  // With no reply scripted for 's', the close is never answered. The destructor must then give up
  // after its tries without letting the failure escape.
  ctrl.Edit([](ScriptedController& c) {
    c.mode = 0x82;
    c.replies.erase('s');
  });
  EXPECT_NO_THROW({
    UdpDev dev(kId, lan.PeerAddress(), 0x82);
    dev.endpoint = lan.endpoint.get();
    dev.session = true;
    std::memcpy(dev.key, ctrl.Key(), 16);
  });
  const std::string unanswered = ctrl.Commands().substr(closed.size());
  EXPECT_EQ(std::count(unanswered.begin(), unanswered.end(), 's'), 3);  // every try, then gave up
}

TEST(Session, ClosingAllAtExitTriesEachSessionOnce) {
  LoopbackLan lan(1, kSilenceMs);
  ScriptedController ctrl(lan.Peer(), kId);
  ctrl.Edit([](ScriptedController& c) {
    c.mode = 0x82;
    c.replies.erase('s');
  });
  {
    UdpDevSet set(lan.endpoint.get());
    ASSERT_TRUE(set.Add(kId, lan.PeerAddress(), 0x82));
    set.dev[0].session = true;
    std::memcpy(set.dev[0].key, ctrl.Key(), 16);
    set.CloseAll();  // the close is never acknowledged
  }  // so the records' destruction must not wait for it all over again
  // One status query and three unanswered closes from CloseAll, and nothing more after the set is
  // destroyed. CloseAll's failed attempt counts for the records' destruction too.
  EXPECT_EQ(ctrl.Commands(), "Osss");
}

// Controllers on the peers of lan, each holding this tool's session, in set order.
std::vector<std::unique_ptr<ScriptedController>> HeldSessions(LoopbackLan& lan, int count,
                                                              UdpDevSet& set) {
  // Every controller and every device record gets this same key, so each keep-alive is signed in a
  // way its controller accepts.
  const uint8_t key[16] = {9, 8, 7};
  std::vector<std::unique_ptr<ScriptedController>> ctrls;
  for (int i = 0; i < count; ++i) {
    const uint32_t id = ControllerId(static_cast<uint16_t>(100 + i));
    ctrls.push_back(std::make_unique<ScriptedController>(lan.Peer(i), id));
    ctrls[i]->Edit([](ScriptedController& c) { c.mode = 0x82; });
    ctrls[i]->SetKey(key);
    // Records are added in peer order, so set index i talks to lan.Peer(i) and ctrls[i].
    EXPECT_TRUE(set.Add(id, lan.PeerAddress(i), 0x82));
    set.dev[i].session = true;
    std::memcpy(set.dev[i].key, key, 16);
  }
  return ctrls;
}

// The identities of the set's devices at the given indices.
std::vector<uint32_t> IdsAt(const UdpDevSet& set, const std::vector<int>& indices) {
  std::vector<uint32_t> ids;
  for (int i : indices) ids.push_back(set.dev[i].id);
  return ids;
}

TEST(KeepAliveSchedule, VisitsOneFifthOfTheSetPerTick) {
  constexpr int kDevices = 7;
  LoopbackLan lan(kDevices);
  UdpDevSet set(lan.endpoint.get());
  const auto ctrls = HeldSessions(lan, kDevices, set);
  KeepAliveSchedule schedule;
  // Device i is visited on every tick whose count matches i mod 5. With 7 devices the first tick
  // takes 0 and 5, the third takes only 2, and the sixth starts over with 0 and 5.
  const std::vector<std::vector<int>> expected = {{0, 5}, {1, 6}, {2}, {3}, {4}, {0, 5}};
  std::vector<size_t> before(kDevices, 0);
  for (const auto& visited : expected) {
    const std::vector<uint32_t> reported = schedule.Tick(set);
    std::vector<int> got;
    // A device counts as visited when its controller's command log grew since the previous tick.
    for (int i = 0; i < kDevices; ++i) {
      const size_t now = ctrls[i]->Commands().size();
      if (now != before[i]) got.push_back(i);
      before[i] = now;
    }
    EXPECT_EQ(got, visited);
    // What the tick reports is what the controllers heard.
    EXPECT_EQ(reported, IdsAt(set, visited));
  }
  for (const auto& c : ctrls) {
    EXPECT_TRUE(c->AllSignaturesValid());
    // Each controller first heard a status query and then its keep-alive.
    EXPECT_EQ(c->Commands().substr(0, 2), "OS");
  }
  set.CloseAll();
  // CloseAll ends every session with a status query followed by the close.
  for (const auto& c : ctrls) EXPECT_EQ(c->Commands().substr(c->Commands().size() - 2), "Os");
}

TEST(KeepAliveSchedule, AFailingDeviceDoesNotCostTheRestOfItsGroupTheirSessions) {
  constexpr int kDevices = 6;  // devices 0 and 5 share a tick
  LoopbackLan lan(kDevices, kSilenceMs);
  UdpDevSet set(lan.endpoint.get());
  const auto ctrls = HeldSessions(lan, kDevices, set);
  // Only device 0 refuses its keep-alive. Device 5 shares its tick and must still be served.
  ctrls[0]->Edit([](ScriptedController& c) { c.replies['S'] = {0x15}; });
  KeepAliveSchedule schedule;
  try {
    schedule.Tick(set);
    FAIL() << "the refused keep-alive was not raised";
  } catch (const UErr& e) {
    EXPECT_EQ(e.code, ErrCode::kNoAck);
    // The raised error names the record that failed, not the first in the set by accident.
    EXPECT_EQ(e.dev, &set.dev[0]);
  }
  EXPECT_EQ(ctrls[5]->Commands(), "OS");
  // The failed tick still moved the schedule on.
  EXPECT_EQ(schedule.Tick(set), IdsAt(set, {1}));
  set.CloseAll();
}

TEST(KeepAliveSchedule, ReportsTheGroupItVisitedInSetOrder) {
  struct Case {
    int devices;
    std::vector<std::vector<int>> ticks;  // the indices each tick visits
  };
  // An empty set visits nothing on any tick. A single device is visited on the first and sixth
  // ticks only. With 11 devices, groups hold indices five apart.
  const Case cases[] = {
      {0, {{}, {}, {}, {}, {}, {}}},
      {1, {{0}, {}, {}, {}, {}, {0}}},
      {5, {{0}, {1}, {2}, {3}, {4}, {0}}},
      {6, {{0, 5}, {1}, {2}, {3}, {4}, {0, 5}}},
      {11, {{0, 5, 10}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {0, 5, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices);
    // No session is held, so a keep-alive sends nothing and the schedule alone is seen.
    UdpDevSet set;
    for (int i = 0; i < c.devices; ++i)
      ASSERT_TRUE(set.Add(ControllerId(static_cast<uint16_t>(300 + i)), 0x7F000002u + i, 0x02));
    KeepAliveSchedule schedule;
    for (const auto& visited : c.ticks) EXPECT_EQ(schedule.Tick(set), IdsAt(set, visited));
  }
}

}  // namespace
}  // namespace orvu::test
