// An endpoint that records every datagram passing through another one into a frame trace:
// what is sent (to its address, to each broadcast target), and what is received (from its
// sender), each as it passes, junk included. Everything else is the wrapped endpoint's.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "comm/endpoint.h"
#include "comm/trace_file.h"

namespace orvu {

// This end of the datagrams as the trace shows it: the address the endpoint is bound to
// ("0.0.0.0" when bound on every interface) and its port, asked at each datagram (a socket
// opened late, or on a free port, knows it only then).
struct TracedLocalEnd {
  std::string ip = "0.0.0.0";
  std::function<uint16_t()> port;
};

class TracedEndpoint : public Endpoint {
 public:
  // inner and trace must outlive this endpoint.
  TracedEndpoint(Endpoint& inner, TraceFile& trace, TracedLocalEnd local);
  // The same, owning inner.
  TracedEndpoint(std::unique_ptr<Endpoint> inner, TraceFile& trace, TracedLocalEnd local);

  // Recorded once the wrapped endpoint took the datagram; one it refused did not go out.
  void Send(const std::string& ip, uint16_t port, const uint8_t* data, size_t len) override;
  // Recorded once per target of BroadcastTargets(), or to 255.255.255.255 on DevicePort()
  // when the endpoint names none.
  void Broadcast(const uint8_t* data, size_t len) override;
  // Recorded as received, from the sender's address at the port its device is asked at (the
  // port a device answers from; the endpoint does not tell the sender's own).
  size_t Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from = nullptr) override;

  std::vector<BroadcastTarget> BroadcastTargets() const override { return inner_.BroadcastTargets(); }
  void SetAskedDirectly(const std::vector<std::pair<std::string, uint16_t>>& targets) override {
    inner_.SetAskedDirectly(targets);
  }
  uint16_t DevicePort() const override { return inner_.DevicePort(); }
  uint16_t DevicePortOf(const std::string& ip) const override { return inner_.DevicePortOf(ip); }
  bool Stopping() const override { return inner_.Stopping(); }

 private:
  DatagramEnds Local() const;

  std::unique_ptr<Endpoint> owned_;
  Endpoint& inner_;
  TraceFile& trace_;
  TracedLocalEnd local_;
};

}  // namespace orvu
