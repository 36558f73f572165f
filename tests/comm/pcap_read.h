// Reads a trace file back record by record, as a capture reader does: the file header, then
// whole records up to the first that the file cuts short.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "comm/le.h"
#include "comm/pcap_writer.h"

namespace orvu::test {

struct TracedPacket {
  uint32_t seconds = 0, micros = 0;
  DatagramEnds ends;
  std::vector<uint8_t> ip;       // the IPv4 packet as recorded
  std::vector<uint8_t> payload;  // the datagram's bytes
};

struct TraceRead {
  std::vector<uint8_t> header;
  std::vector<TracedPacket> packets;
  size_t trailing = 0;  // bytes after the last whole record
};

inline uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline TraceRead ReadTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TraceRead read;
  if (bytes.size() < kPcapFileHeaderSize) {
    read.trailing = bytes.size();
    return read;
  }
  read.header.assign(bytes.begin(), bytes.begin() + kPcapFileHeaderSize);
  size_t at = kPcapFileHeaderSize;
  while (bytes.size() - at >= kPcapRecordHeaderSize) {
    const uint8_t* head = &bytes[at];
    const size_t length = GetLe32(head + 8);
    if (bytes.size() - at - kPcapRecordHeaderSize < length) break;
    TracedPacket packet;
    packet.seconds = GetLe32(head);
    packet.micros = GetLe32(head + 4);
    const uint8_t* ip = head + kPcapRecordHeaderSize;
    packet.ip.assign(ip, ip + length);
    packet.ends.srcIp = Be32(ip + 12);
    packet.ends.dstIp = Be32(ip + 16);
    packet.ends.srcPort = Be16(ip + 20);
    packet.ends.dstPort = Be16(ip + 22);
    packet.payload.assign(ip + kIpv4HeaderSize + kUdpHeaderSize, ip + length);
    read.packets.push_back(std::move(packet));
    at += kPcapRecordHeaderSize + length;
  }
  read.trailing = bytes.size() - at;
  return read;
}

}  // namespace orvu::test
