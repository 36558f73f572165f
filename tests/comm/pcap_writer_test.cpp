// The trace's pcap records: header bytes and checksums against known answers.
#include "comm/pcap_writer.h"

#include <gtest/gtest.h>

#include "tests/comm/hex.h"

namespace orvu::test {
namespace {

constexpr uint32_t kLocal = 0x7F000001;   // 127.0.0.1
constexpr uint32_t kDevice = 0x7F000002;  // 127.0.0.2

TEST(PcapWriter, FileHeaderIsMicrosecondPcap24OfRawIpv4) {
  const auto header = PcapFileHeader();
  EXPECT_EQ(HexOf(header.data(), header.size()),
            "d4c3b2a1" "02000400" "00000000" "00000000" "ffff0000" "e4000000");
}

// RFC 1071's worked sum (00 01 f2 03 f4 f5 f6 f7 sums to 0xddf2) and the classic IPv4 header
// 4500 0073 0000 4000 4011 xxxx c0a8 0001 c0a8 00c7, whose checksum is 0xb861.
TEST(PcapWriter, InternetChecksumKnownAnswers) {
  const std::vector<uint8_t> rfc = Hex("0001 f203 f4f5 f6f7");
  EXPECT_EQ(InternetChecksum(rfc.data(), rfc.size()), 0xFFFF - 0xddf2);
  const std::vector<uint8_t> ip = Hex("4500 0073 0000 4000 4011 0000 c0a8 0001 c0a8 00c7");
  EXPECT_EQ(InternetChecksum(ip.data(), ip.size()), 0xb861);
  const std::vector<uint8_t> odd = Hex("0001 f203 f4");  // the last byte counts as f400
  EXPECT_EQ(InternetChecksum(odd.data(), odd.size()), uint16_t(~(0x0001 + 0xf203 + 0xf400 - 0xFFFF)));
}

// 127.0.0.1:40000 -> 127.0.0.2:45389, 12 bytes, at 1700000000.123456 s: every byte of the
// record, the checksums computed independently.
TEST(PcapWriter, RecordOfOneDatagram) {
  const std::vector<uint8_t> datagram = Hex("4d4d444f ffffffff 12345678");
  const std::vector<uint8_t> record =
      PcapRecord(1700000000123456, {kLocal, 40000, kDevice, 45389}, datagram.data(), datagram.size());
  EXPECT_EQ(HexOf(record),
            "00f15365" "40e20100" "28000000" "28000000"                      // time, lengths
            "45000028" "00004000" "40113cc2" "7f000001" "7f000002"            // IPv4
            "9c40b14d" "0014b9eb"                                             // UDP
            "4d4d444fffffffff12345678");
}

// Each checksum sums with its header (and for UDP the pseudo-header) to all ones, for lengths
// odd and even, empty and the largest, and an over-long datagram is cut to what IPv4 carries.
TEST(PcapWriter, ChecksumsVerifyForEveryLength) {
  for (size_t len : {size_t{0}, size_t{1}, size_t{19}, size_t{1019}, kUdpPayloadMax, kUdpPayloadMax + 100}) {
    std::vector<uint8_t> datagram(len);
    for (size_t i = 0; i < len; ++i) datagram[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::vector<uint8_t> record =
        PcapRecord(0, {0xC0A80132, 45389, 0xFFFFFFFF, 45389}, datagram.data(), datagram.size());
    const size_t kept = std::min(len, kUdpPayloadMax);
    ASSERT_EQ(record.size(), kPcapRecordHeaderSize + kIpv4HeaderSize + kUdpHeaderSize + kept) << len;
    const uint8_t* ip = record.data() + kPcapRecordHeaderSize;
    EXPECT_EQ(InternetChecksum(ip, kIpv4HeaderSize), 0) << len;
    const uint8_t* udp = ip + kIpv4HeaderSize;
    std::vector<uint8_t> zeroed(udp, udp + kUdpHeaderSize + kept);
    zeroed[6] = zeroed[7] = 0;
    EXPECT_EQ(UdpChecksum(0xC0A80132, 0xFFFFFFFF, zeroed.data(), zeroed.size()), udp[6] << 8 | udp[7]) << len;
    EXPECT_TRUE(std::equal(udp + kUdpHeaderSize, udp + kUdpHeaderSize + kept, datagram.begin())) << len;
  }
}

// A UDP checksum that sums to zero is sent as 0xFFFF, zero meaning "not computed": the two
// payload bytes are chosen to make the sum come out so.
TEST(PcapWriter, AZeroUdpChecksumIsSentAsAllOnes) {
  uint8_t zero[2] = {0, 0};
  const std::vector<uint8_t> first = PcapRecord(0, {kLocal, 1, kDevice, 2}, zero, 2);
  const uint8_t* udp = first.data() + kPcapRecordHeaderSize + kIpv4HeaderSize;
  const uint8_t cancel[2] = {udp[6], udp[7]};
  const std::vector<uint8_t> second = PcapRecord(0, {kLocal, 1, kDevice, 2}, cancel, 2);
  const uint8_t* udp2 = second.data() + kPcapRecordHeaderSize + kIpv4HeaderSize;
  EXPECT_EQ(udp2[6] << 8 | udp2[7], 0xFFFF);
}

}  // namespace
}  // namespace orvu::test
