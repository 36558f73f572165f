/*
 * Wraps another endpoint so that each datagram it sends, broadcasts or receives is also added to a
 * TraceFile. Each call runs on the wrapped endpoint first and records only afterwards, and only
 * while the trace runs, so a send that throws records nothing. This end's address and port come
 * from the TracedLocalEnd at each datagram.
 */
#include "comm/traced_endpoint.h"

#include <utility>

#include "comm/udpdev.h"

namespace orvu {

TracedEndpoint::TracedEndpoint(Endpoint& inner, TraceFile& trace, TracedLocalEnd local)
    : inner_(inner), trace_(trace), local_(std::move(local)) {}

// owned_ is declared before inner_, so it is set first and inner_ can bind to *owned_.
TracedEndpoint::TracedEndpoint(std::unique_ptr<Endpoint> inner, TraceFile& trace,
                               TracedLocalEnd local)
    : owned_(std::move(inner)), inner_(*owned_), trace_(trace), local_(std::move(local)) {}

DatagramEnds TracedEndpoint::Local() const {
  DatagramEnds ends;
  ends.srcIp = ParseIp(local_.ip);
  // Without a port function the trace shows port 0.
  ends.srcPort = local_.port ? local_.port() : 0;
  return ends;
}

void TracedEndpoint::Send(const std::string& ip, uint16_t port, const uint8_t* data, size_t len) {
  inner_.Send(ip, port, data, len);
  // Returning early skips parsing addresses when no trace runs.
  if (!trace_.Running()) return;
  DatagramEnds ends = Local();
  ends.dstIp = ParseIp(ip);
  ends.dstPort = port;
  trace_.Record(ends, data, len);
}

void TracedEndpoint::Broadcast(const uint8_t* data, size_t len) {
  inner_.Broadcast(data, len);
  if (!trace_.Running()) return;
  std::vector<BroadcastTarget> targets = inner_.BroadcastTargets();
  if (targets.empty()) targets.push_back({"255.255.255.255", inner_.DevicePort(), {}, {}});
  for (const BroadcastTarget& target : targets) {
    DatagramEnds ends = Local();
    ends.dstIp = ParseIp(target.ip);
    ends.dstPort = target.port;
    trace_.Record(ends, data, len);
  }
}

size_t TracedEndpoint::Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from) {
  std::string sender;
  // The sender is always asked for, even when the caller passes no from, so the record can name
  // its source.
  const size_t n = inner_.Receive(buf, cap, timeoutMs, &sender);
  if (n > 0 && trace_.Running()) {
    const DatagramEnds local = Local();
    DatagramEnds ends;
    ends.srcIp = ParseIp(sender);
    ends.srcPort = inner_.DevicePortOf(sender);
    ends.dstIp = local.srcIp;
    ends.dstPort = local.srcPort;
    trace_.Record(ends, buf, n);
  }
  if (from) *from = std::move(sender);
  return n;
}

}  // namespace orvu
