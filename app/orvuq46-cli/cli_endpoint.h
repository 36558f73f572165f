// The endpoint of one run of orvuq46-cli. Its socket is opened by the first datagram sent or
// awaited, so a command that needs no controller (help, the list of discovery targets, diff of
// two files, a backup file refused) never takes the port; and once the run is stopping (a
// signal, interrupt.h) no new transaction or search begins.
#pragma once
#include <optional>

#include "comm/posix_udp.h"

namespace orvu {

class CliEndpoint : public Endpoint {
 public:
  explicit CliEndpoint(const UdpConfig& config) : config_(config) {}

  // Each opens the socket first; that throws EndpointError (a std::system_error) when the port
  // is held or the system refuses the socket.
  void Send(const std::string& ip, uint16_t port, const uint8_t* data, size_t len) override;
  void Broadcast(const uint8_t* data, size_t len) override;
  size_t Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from = nullptr) override;
  uint16_t DevicePortOf(const std::string& ip) const override;

  // Where a search would send: answered without a socket.
  std::vector<BroadcastTarget> BroadcastTargets() const override;
  uint16_t DevicePort() const override { return config_.devicePort; }
  bool Stopping() const override;
  // The port bound, once the socket is open; before, the port it will be asked to bind.
  uint16_t LocalPort() const { return socket_ ? socket_->LocalPort() : config_.bindPort; }

 private:
  PosixUdpEndpoint& Open();
  UdpConfig config_;
  std::optional<PosixUdpEndpoint> socket_;
};

}  // namespace orvu
