// A frame trace as a pcap capture: every datagram of the device port as one record holding an
// IPv4 header and a UDP header (both with correct checksums) before its bytes, link type 228
// (IPv4 with no link header), so that any capture reader opens it as it opens a capture taken
// on the wire. Pure functions over byte buffers; the file itself is TraceFile's.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvu {

inline constexpr uint32_t kPcapMagicMicroseconds = 0xA1B2C3D4;
inline constexpr uint32_t kLinkTypeIpv4 = 228;
inline constexpr uint32_t kPcapSnapLength = 65535;
inline constexpr size_t kPcapFileHeaderSize = 24;
inline constexpr size_t kPcapRecordHeaderSize = 16;
inline constexpr size_t kIpv4HeaderSize = 20;
inline constexpr size_t kUdpHeaderSize = 8;
// What one IPv4 packet carries as a UDP payload; a longer datagram is recorded cut to this.
inline constexpr size_t kUdpPayloadMax = 65535 - kIpv4HeaderSize - kUdpHeaderSize;

// The two ends of a datagram; addresses with the first octet in bits 24-31, as UdpDev's ip.
struct DatagramEnds {
  uint32_t srcIp = 0;
  uint16_t srcPort = 0;
  uint32_t dstIp = 0;
  uint16_t dstPort = 0;
};

// The 24-byte file header: magic (microsecond stamps), version 2.4, snap length, link type;
// written little-endian, as every field of the file.
std::array<uint8_t, kPcapFileHeaderSize> PcapFileHeader();

// One record: its 16-byte header (time, captured and original length), then the IPv4 header,
// the UDP header and the datagram's bytes. microseconds: the time since 1970-01-01 UTC.
std::vector<uint8_t> PcapRecord(int64_t microseconds, const DatagramEnds& ends,
                                const uint8_t* data, size_t len);

// The ones' complement sum of RFC 1071 over data (an odd last byte padded with zero), folded
// to 16 bits and complemented; sum carries a partial sum in (the UDP pseudo-header).
uint16_t InternetChecksum(const uint8_t* data, size_t len, uint32_t sum = 0);
// The UDP checksum over the pseudo-header (addresses, protocol 17, UDP length) and the UDP
// header and payload in segment, whose checksum field reads zero; 0 is sent as 0xFFFF.
uint16_t UdpChecksum(uint32_t srcIp, uint32_t dstIp, const uint8_t* segment, size_t len);

}  // namespace orvu
