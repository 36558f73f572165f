/*
 * Forwards each datagram call to a PosixUdpEndpoint built on first use from the stored
 * configuration. The queries about where to send answer from that configuration while no socket
 * exists, and Stopping reports the process-wide stop request.
 */
#include "app/orvuq46-cli/cli_endpoint.h"

#include "app/orvuq46-cli/interrupt.h"

namespace orvu {

// If the constructor throws, std::optional::emplace leaves socket_ empty, so the next call tries
// to open the socket again.
PosixUdpEndpoint& CliEndpoint::Open() {
  if (!socket_) socket_.emplace(config_);
  return *socket_;
}

void CliEndpoint::Send(const std::string& ip, uint16_t port, const uint8_t* data, size_t len) {
  Open().Send(ip, port, data, len);
}

void CliEndpoint::Broadcast(const uint8_t* data, size_t len) { Open().Broadcast(data, len); }

size_t CliEndpoint::Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from) {
  return Open().Receive(buf, cap, timeoutMs, from);
}

uint16_t CliEndpoint::DevicePortOf(const std::string& ip) const {
  return socket_ ? socket_->DevicePortOf(ip) : DevicePortFor(config_, {}, ip);
}

std::vector<BroadcastTarget> CliEndpoint::BroadcastTargets() const {
  return socket_ ? socket_->BroadcastTargets() : DiscoveryTargets(config_);
}

bool CliEndpoint::Stopping() const { return RequestsStopped(); }

}  // namespace orvu
