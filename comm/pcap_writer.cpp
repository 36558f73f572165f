/*
 * Builds pcap bytes: PcapFileHeader once, then one PcapRecord per datagram, which wraps the
 * payload in made-up IPv4 and UDP headers. Pcap fields are written little-endian through PutLe32
 * and packet fields big-endian through PutBe16 and PutBe32. Both checksums come from Sum16
 * followed by Fold.
 */
#include "comm/pcap_writer.h"

#include <algorithm>

#include "comm/le.h"

namespace orvu {
namespace {

constexpr uint8_t kProtocolUdp = 17;
constexpr uint8_t kTimeToLive = 64;
constexpr uint16_t kDontFragment = 0x4000;

void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void PutBe32(uint8_t* p, uint32_t v) {
  PutBe16(p, static_cast<uint16_t>(v >> 16));
  PutBe16(p + 2, static_cast<uint16_t>(v));
}

uint32_t Sum16(const uint8_t* data, size_t len, uint32_t sum) {
  for (size_t i = 0; i + 1 < len; i += 2) sum += uint32_t{data[i]} << 8 | data[i + 1];
  // An odd last byte counts as the high half of a word padded with zero: bytes 01 02 03 add 0x0102
  // and 0x0300.
  if (len % 2) sum += uint32_t{data[len - 1]} << 8;
  return sum;
}

uint16_t Fold(uint32_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace

std::array<uint8_t, kPcapFileHeaderSize> PcapFileHeader() {
  std::array<uint8_t, kPcapFileHeaderSize> header{};
  PutLe32(&header[0], kPcapMagicMicroseconds);
  PutLe16(&header[4], 2);  // version 2.4
  PutLe16(&header[6], 4);
  // bytes 8-15: time zone offset and stamp accuracy, both 0 by convention
  PutLe32(&header[16], kPcapSnapLength);
  PutLe32(&header[20], kLinkTypeIpv4);
  return header;
}

uint16_t InternetChecksum(const uint8_t* data, size_t len, uint32_t sum) {
  // Summing 16-bit words into 32 bits cannot overflow below 128 KiB, far beyond one packet.
  return Fold(Sum16(data, len, sum));
}

uint16_t UdpChecksum(uint32_t srcIp, uint32_t dstIp, const uint8_t* segment, size_t len) {
  uint8_t pseudo[12] = {};
  PutBe32(pseudo, srcIp);
  PutBe32(pseudo + 4, dstIp);
  pseudo[9] = kProtocolUdp;
  PutBe16(pseudo + 10, static_cast<uint16_t>(len));
  const uint16_t sum = InternetChecksum(segment, len, Sum16(pseudo, sizeof pseudo, 0));
  return sum == 0 ? 0xFFFF : sum;  // 0 would mean "no checksum"
}

std::vector<uint8_t> PcapRecord(int64_t microseconds, const DatagramEnds& ends,
                                const uint8_t* data, size_t len) {
  // A payload longer than kUdpPayloadMax is cut so the IPv4 total length fits in 16 bits; both
  // record lengths then carry the cut size.
  const size_t payload = std::min(len, kUdpPayloadMax);
  const size_t udpLength = kUdpHeaderSize + payload;
  const size_t packet = kIpv4HeaderSize + udpLength;
  std::vector<uint8_t> record(kPcapRecordHeaderSize + packet);

  uint8_t* head = record.data();
  // A stamp before 1970 is recorded as zero instead of giving negative seconds.
  const int64_t stamp = std::max<int64_t>(microseconds, 0);
  PutLe32(head, static_cast<uint32_t>(stamp / 1000000));
  PutLe32(head + 4, static_cast<uint32_t>(stamp % 1000000));
  PutLe32(head + 8, static_cast<uint32_t>(packet));
  PutLe32(head + 12, static_cast<uint32_t>(packet));

  uint8_t* ip = head + kPcapRecordHeaderSize;
  ip[0] = 0x45;  // version 4, five 32-bit words of header
  PutBe16(ip + 2, static_cast<uint16_t>(packet));
  PutBe16(ip + 6, kDontFragment);
  ip[8] = kTimeToLive;
  ip[9] = kProtocolUdp;
  PutBe32(ip + 12, ends.srcIp);
  PutBe32(ip + 16, ends.dstIp);
  // Written after every other IPv4 field, because the sum covers the whole header, including this
  // checksum field, which still reads zero from the vector's initialisation.
  PutBe16(ip + 10, InternetChecksum(ip, kIpv4HeaderSize));

  uint8_t* udp = ip + kIpv4HeaderSize;
  PutBe16(udp, ends.srcPort);
  PutBe16(udp + 2, ends.dstPort);
  PutBe16(udp + 4, static_cast<uint16_t>(udpLength));
  if (payload > 0) std::copy(data, data + payload, udp + kUdpHeaderSize);
  // Summed over the UDP header, whose checksum field is still zero at this point, and the payload
  // copied just above.
  PutBe16(udp + 6, UdpChecksum(ends.srcIp, ends.dstIp, udp, udpLength));
  return record;
}

}  // namespace orvu
