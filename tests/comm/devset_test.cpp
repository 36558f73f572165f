// The device set: ordering, selection, capacity, texts, and discovery over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "comm/cp1250.h"
#include "comm/frames.h"
#include "comm/udpdev.h"
#include "tests/comm/loopback_peer.h"

namespace orvu::test {
namespace {

// Lists the ids of the first count entries in index order, so that one expectation can compare the
// whole ordering.
constexpr uint32_t kIp = 0x0A000102;  // 10.0.1.2

std::vector<uint32_t> Ids(const UdpDevSet& set) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < set.count; ++i) ids.push_back(set.dev[i].id);
  return ids;
}

// Serials 30, 10, 10, 20, 10 arrive. The set orders them by serial and keeps arrival order among
// the three serial-10 ids, so bSuffix1 ends up after bSuffix2 although its id is the smaller
// number. A fresh entry is online and holds no session.
TEST(DevSet, KeepsOrderByKeyAndArrivalOrderAmongEqualKeys) {
  UdpDevSet set;
  const uint32_t a = ControllerId(30), b = ControllerId(10), c = ControllerId(20);
  const uint32_t bSuffix2 = ControllerId(10, 2), bSuffix1 = ControllerId(10, 1);
  for (uint32_t id : {a, b, bSuffix2, c, bSuffix1}) EXPECT_TRUE(set.Add(id, kIp, 2));
  EXPECT_EQ(Ids(set), (std::vector<uint32_t>{b, bSuffix2, bSuffix1, c, a}));
  EXPECT_TRUE(set.dev[0].online);
  EXPECT_FALSE(set.dev[0].session);
}

// The top nibble and the type field must both match what ControllerId builds. A mismatch in either
// makes Add return false and store nothing.
TEST(DevSet, RejectsDevicesOutsideTheTypeFilter) {
  UdpDevSet set;
  EXPECT_FALSE(set.Add((2u << 28) | (345u << 16) | 1, kIp, 2));  // another type
  EXPECT_FALSE(set.Add((1u << 28) | (346u << 16) | 1, kIp, 2));  // another marker
  EXPECT_EQ(set.count, 0);
}

// Add on a known id returns true only when the address or the mode changes: the new address gives
// true, the same call again gives false, and a new mode gives true again. The seq, online and
// session values set by hand must survive.
TEST(DevSet, KnownDeviceUpdatesAddressAndModeInPlaceOnly) {
  UdpDevSet set;
  const uint32_t id = ControllerId(5);
  set.Add(id, kIp, 2);
  set.dev[0].seq = 77;
  set.dev[0].online = false;
  set.dev[0].session = true;
  EXPECT_TRUE(set.Add(id, kIp + 1, 2));
  EXPECT_FALSE(set.Add(id, kIp + 1, 2));
  EXPECT_TRUE(set.Add(id, kIp + 1, 3));
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(set.dev[0].ip, kIp + 1);
  EXPECT_EQ(set.dev[0].mode, 3);
  EXPECT_EQ(set.dev[0].seq, 77);
  EXPECT_FALSE(set.dev[0].online);
  EXPECT_TRUE(set.dev[0].session);
  set.dev[0].session = false;
}

// A newcomer placed at or before the chosen index shifts it along, so sel still names serial 20.
// One with an equal serial lands after it, and one after it leaves sel as it was.
TEST(DevSet, SelectionFollowsItsDeviceWhenEntriesAreInserted) {
  struct Case {
    const char* what;
    int sel;
    uint32_t newId;
    int selAfter;
  };
  // The set holds serials 10, 20, 30; entry 1 (serial 20) is chosen unless sel is -1.
  const Case cases[] = {
      {"before it", 1, ControllerId(5), 2},
      {"at its index", 1, ControllerId(15), 2},
      {"equal key goes after it", 1, ControllerId(20, 1), 1},
      {"after it", 1, ControllerId(25), 1},
      {"nothing chosen", -1, ControllerId(5), -1},
  };
  for (const Case& c : cases) {
    UdpDevSet set;
    for (uint16_t s : {10, 20, 30}) set.Add(ControllerId(s), kIp, 2);
    set.sel = c.sel;
    ASSERT_TRUE(set.Add(c.newId, kIp, 2));
    EXPECT_EQ(set.sel, c.selAfter) << c.what;
    if (c.sel >= 0) {
      EXPECT_EQ(set.dev[set.sel].id, ControllerId(20)) << c.what;
    }
  }
}

// Fills every slot with the odd serials 1, 3, ..., 199, which leaves even serials that would land
// first, in the middle or last.
TEST(DevSet, AFullSetDropsNewcomersButStillUpdatesKnownDevices) {
  UdpDevSet set;
  for (uint16_t s = 0; s < UdpDevSet::kCapacity; ++s) ASSERT_TRUE(set.Add(ControllerId(s * 2 + 1), kIp, 2));
  set.sel = 50;
  EXPECT_FALSE(set.Add(ControllerId(0), kIp, 2));    // would be first
  EXPECT_FALSE(set.Add(ControllerId(100), kIp, 2));  // would be in the middle
  EXPECT_FALSE(set.Add(ControllerId(999), kIp, 2));  // would be last
  // No newcomer got in, the selection stayed at 50 and entry 0 is still serial 1, so a rejected
  // insertion shifts nothing.
  EXPECT_EQ(set.count, 100);
  EXPECT_EQ(set.sel, 50);
  EXPECT_EQ(set.dev[0].id, ControllerId(1));
  // Serial 199 is the last known entry, and the set still takes a new address for it while full.
  EXPECT_TRUE(set.Add(ControllerId(199), kIp + 9, 2));
  EXPECT_EQ(set.dev[99].ip, kIp + 9);
}

TEST(DevSet, Texts) {
  // Mode byte 0x82 has 2 in its two lowest bits, which reads as Serwis.
  UdpDev dev(ControllerId(42), 0xC0A80A05, 0x82);  // 192.168.10.5
  EXPECT_EQ(dev.IpText(), "192.168.10.5");
  EXPECT_EQ(ParseIp(dev.IpText()), dev.ip);
  EXPECT_EQ(ParseIp("255.255.255.255"), 0xFFFFFFFFu);
  EXPECT_EQ(dev.ModeText(), "Serwis");
  // The serial is padded to five digits after K46_, and serial, address and mode are separated by
  // a comma and two spaces.
  EXPECT_EQ(dev.ListText(), " K46_00042,  192.168.10.5,  Serwis");
  const char* modes[] = {"Blokada", "Konfiguracja", "Serwis", "Instalacja"};
  for (uint16_t m = 0; m < 4; ++m) {
    dev.mode = m;
    EXPECT_EQ(dev.ModeText(), modes[m]);
  }
  // An offline device shows Niedostępny whatever its mode. Expected texts are converted from UTF-8
  // because the code produces CP1250 bytes.
  dev.online = false;
  EXPECT_EQ(dev.ModeText(), Cp1250FromUtf8("Niedostępny"));
}

// Only the two lowest bits choose the mode: 0x7D ends in binary 01, giving Konfiguracja, and 0xFF
// ends in 11, giving Instalacja. Settings are readable only in Serwis and Instalacja.
TEST(OperatingMode, ReadFromBitsZeroAndOneOfTheModeByte) {
  struct Case {
    uint16_t modeByte;
    OperatingMode mode;
    int number;
    bool readable;
    const char* name;
  };
  const Case cases[] = {
      {0x00, OperatingMode::kBlokada, 0, false, "Blokada"},
      {0x01, OperatingMode::kKonfiguracja, 1, false, "Konfiguracja"},
      {0x02, OperatingMode::kSerwis, 2, true, "Serwis"},
      {0x03, OperatingMode::kInstalacja, 3, true, "Instalacja"},
      {0x80, OperatingMode::kBlokada, 0, false, "Blokada"},  // a session held changes nothing
      {0x82, OperatingMode::kSerwis, 2, true, "Serwis"},
      {0x7D, OperatingMode::kKonfiguracja, 1, false, "Konfiguracja"},  // other bits neither
      {0xFF, OperatingMode::kInstalacja, 3, true, "Instalacja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modeByte);
    EXPECT_EQ(ModeOf(c.modeByte), c.mode);
    EXPECT_EQ(ModeNumber(ModeOf(c.modeByte)), c.number);
    EXPECT_EQ(ConfigReadable(ModeOf(c.modeByte)), c.readable);
    EXPECT_EQ(ModeName(ModeOf(c.modeByte)), c.name);
  }
}

// Each text is the device name and its mode (Niedostępny when offline), a blank line, then Błąd nr
// with the code. The (r.'x') part appears only when a command byte is given, and the description
// follows.
TEST(ErrText, Forms) {
  UdpDev dev(ControllerId(42), 0x7F000001, 2);
  struct Case {
    int32_t code;  // 0 and 10 stand for codes that are never raised
    uint8_t cmd;
    bool online;
    const char* utf8;
  };
  const Case cases[] = {
      {3, 0, true, "K46_00042, tryb: Serwis.\n\nBłąd nr 3: Odmowa nawiązania sesji.\n"},
      {6, 'D', true,
       "K46_00042, tryb: Serwis.\n\nBłąd nr 6 (r.'D'): Brak odpowiedzi na rozkaz.\n"},
      {1, 0, false, "K46_00042, tryb: Niedostępny.\n\nBłąd nr 1: Urządzenie nie odpowiada.\n"},
      {0, 0, true, "K46_00042, tryb: Serwis.\n\nBłąd nr 0: Brak opisu błędu.\n"},
      {10, 'c', true, "K46_00042, tryb: Serwis.\n\nBłąd nr 10 (r.'c'): Brak opisu błędu.\n"},
      {9, 0, true,
       "K46_00042, tryb: Serwis.\n\nBłąd nr 9: Kontroler nie pozwala odczytać ustawień "
       "przejść.\nUstaw go w tryb 'Service'\n"},
  };
  for (const Case& c : cases) {
    dev.online = c.online;
    EXPECT_EQ(ErrText(UErr(dev, static_cast<ErrCode>(c.code), c.cmd)), Cp1250FromUtf8(c.utf8))
        << c.code;
  }
  // what() carries the description alone, without the device header.
  EXPECT_EQ(std::string(UErr(dev, ErrCode::kSignature, 'D').what()),
            Cp1250FromUtf8("Błąd podpisu ramki."));
  EXPECT_EQ(ErrMessage(ErrCode::kForeignSession), Cp1250FromUtf8(
                               "Kontroler ma obcą sesję.\n\nMożliwe przyczyny:\n - kontroler "
                               "połączony z inną kopią programu,\n - kontroler pamięta sesję z "
                               "poprzednim wywołaniem programu.\nW tym drugim przypadku należy "
                               "poczekać około 30s."));
}

// Discovery over loopback: peers at 127.0.0.2 and 127.0.0.3 answer the broadcast.
TEST(Discovery, CollectTakesOnlyValidAnswersWithTheSendersAddress) {
  LoopbackLan lan(2);
  UdpDevSet set(lan.endpoint.get());
  EXPECT_FALSE(set.Collect(0));  // nothing queued: returns at once

  const uint16_t port = lan.endpoint->LocalPort();
  const uint32_t a = ControllerId(1), b = ControllerId(2);
  // A valid answer is 28 bytes, a 24-byte body plus its CRC. Flipping a bit of byte 20 breaks the
  // CRC, and one extra byte makes the frame 29 bytes.
  Bytes good = DiscoveryAnswerFrame(a, 0x02);
  Bytes badCrc = good;
  badCrc[20] ^= 1;
  Bytes twentyNine = good;
  twentyNine.push_back(0);
  const auto own = DiscoveryRequest();
  // Each of these must be rejected: a 27-byte frame, a 29-byte frame, a bad CRC, an all-ones id, a
  // frame with marker 3, and the tool's own request echoed back.
  for (const Bytes& junk : {Bytes(good.begin(), good.end() - 1), twentyNine, badCrc,
                            DiscoveryAnswerFrame(0xFFFFFFFF, 2),
                            DiscoveryAnswerFrame((a & 0x0FFFFFFF) | 0x30000000, 2),
                            Bytes(own.begin(), own.end())})
    lan.Peer(0).SendTo("127.0.0.1", port, junk);
  lan.Peer(0).SendTo("127.0.0.1", port, DiscoveryAnswerFrame(b, 0x83));
  lan.Peer(1).SendTo("127.0.0.1", port, good);

  EXPECT_TRUE(set.Collect(100));
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.dev[0].id, a);
  EXPECT_EQ(set.dev[0].IpText(), "127.0.0.3");
  EXPECT_EQ(set.dev[0].mode, 0x02);
  EXPECT_EQ(set.dev[1].id, b);
  EXPECT_EQ(set.dev[1].IpText(), "127.0.0.2");
  EXPECT_EQ(set.dev[1].mode, 0x83);
}

// Only peer 1 answers, and only to an exact discovery request. Peer 0 merely records what reaches
// it, which counts the broadcasts.
TEST(Discovery, SearchStopsAtTheFirstChangeAndOtherwiseBroadcastsThreeTimes) {
  LoopbackLan lan(2);
  const uint32_t id = ControllerId(9);
  lan.Peer(1).Serve([&](const Bytes& req) {
    const auto expected = DiscoveryRequest();
    if (req != Bytes(expected.begin(), expected.end())) return std::vector<Bytes>{};
    return std::vector<Bytes>{DiscoveryAnswerFrame(id, 0x02)};
  });
  UdpDevSet set(lan.endpoint.get());
  set.Search();
  // The answer to the first broadcast adds the device, so Search stops after one broadcast.
  ASSERT_EQ(set.count, 1);
  EXPECT_EQ(set.dev[0].IpText(), "127.0.0.3");
  EXPECT_EQ(lan.Peer(0).Received().size(), 1u);  // the broadcast reaches every peer

  set.Search();  // the same answer again changes nothing
  EXPECT_EQ(set.count, 1);
  // With no change the search broadcasts three times, taking peer 0's count from 1 to 4.
  EXPECT_EQ(lan.Peer(0).Received().size(), 4u);
}

TEST(Discovery, ABurstOfAHundredAnswersIsTakenWhole) {
  // All devices answer one broadcast at once; the socket must queue every answer.
  LoopbackLan lan(1);
  // The answers carry serials 0 to 99 and are all sent before the set exists, so a single Collect
  // of 100 ms must take each one.
  for (uint16_t s = 0; s < UdpDevSet::kCapacity; ++s)
    lan.Peer().SendTo("127.0.0.1", lan.endpoint->LocalPort(), DiscoveryAnswerFrame(ControllerId(s), 2));
  UdpDevSet set(lan.endpoint.get());
  EXPECT_TRUE(set.Collect(100));
  EXPECT_EQ(set.count, UdpDevSet::kCapacity);
}

TEST(Discovery, CollectEndsUnderAStreamOfAnswers) {
  LoopbackLan lan(1);
  std::atomic<bool> stop{false};
  // Sends the same answer without pause until stop is set.
  std::thread flood([&] {
    const Bytes answer = DiscoveryAnswerFrame(ControllerId(3), 2);
    while (!stop) lan.Peer().SendTo("127.0.0.1", lan.endpoint->LocalPort(), answer);
  });
  UdpDevSet set(lan.endpoint.get());
  // Without a bound neither call would return while the stream lasts.
  EXPECT_TRUE(set.Collect(1000));
  // Repeats change nothing, so the later calls return false even though answers keep arriving.
  EXPECT_FALSE(set.Collect(1000));
  EXPECT_FALSE(set.Collect(0));
  // The flood is stopped and joined before the lan goes out of scope, since the thread sends
  // through its peer.
  stop = true;
  flood.join();
  EXPECT_EQ(set.count, 1);
}

}  // namespace
}  // namespace orvu::test
