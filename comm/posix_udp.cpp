// The product's endpoint: one IPv4 UDP socket with broadcast enabled (comm/udp_socket.h: POSIX
// sockets, or Winsock on Windows).
#include "comm/posix_udp.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <system_error>

#include "comm/failure_cause.h"
#include "comm/udp_socket.h"

namespace orvu {
namespace {

constexpr int kMaxSkippedDatagrams = 256;

[[noreturn]] void ThrowLastError(const std::string& what, const std::string& ip, uint16_t port) {
  throw EndpointError(UdpLastError(), "UDP " + what + " " + ip + ":" + std::to_string(port), ip,
                      port);
}

void CheckAddress(const std::string& ip, uint16_t port) {
  if (!ParseIpv4Text(ip)) {
    throw std::system_error(EINVAL, std::generic_category(),
                            "UDP address " + ip + ":" + std::to_string(port));
  }
}

// Waits until socket is readable or timeoutMs has passed; a signal does not shorten the wait.
bool WaitReadable(UdpSocket socket, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int left = timeoutMs;
  std::vector<bool> readable;
  for (;;) {
    int r = UdpWaitReadable({socket}, readable, left);
    if (r > 0) return true;
    if (r == 0) return false;
    if (UdpLastError() != EINTR)
      throw std::system_error(UdpLastError(), UdpErrorCategory(), "UDP poll");
    auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    left = remaining > 0 ? static_cast<int>(remaining) : 0;
  }
}

}  // namespace

PosixUdpEndpoint::PosixUdpEndpoint(const UdpConfig& config) : config_(config) {
  CheckAddress(config_.bindIp, config_.bindPort);
  // No address reuse: a second program bound to the same port would silently take half of the
  // replies, so the bind must fail and say who is in the way.
  fd_ = OpenUdpSocket(config_.bindIp, config_.bindPort, {.broadcast = true, .exclusive = true});
  if (fd_ == kNoUdpSocket) ThrowLastError("bind to", config_.bindIp, config_.bindPort);
  localPort_ = UdpLocalPort(fd_);
}

PosixUdpEndpoint::~PosixUdpEndpoint() { CloseUdpSocket(fd_); }

void PosixUdpEndpoint::Send(const std::string& ip, uint16_t port, const uint8_t* data,
                            size_t len) {
  CheckAddress(ip, port);
  if (!UdpSendTo(fd_, ip, port, data, len)) ThrowLastError("send to", ip, port);
}

std::vector<BroadcastTarget> DiscoveryTargets(
    const std::vector<std::pair<std::string, uint16_t>>& configured,
    const std::vector<DirectedBroadcast>& directed) {
  std::vector<BroadcastTarget> out;
  auto add = [&out](BroadcastTarget target) {
    const bool known = std::any_of(out.begin(), out.end(), [&](const BroadcastTarget& t) {
      return t.ip == target.ip && t.port == target.port;
    });
    if (!known) out.push_back(std::move(target));
  };
  for (const auto& [ip, port] : configured) {
    add({ip, port, "", ""});
    if (ip != "255.255.255.255") continue;
    for (const DirectedBroadcast& d : directed)
      add({Ipv4Text(d.broadcast), port, d.interface,
           Ipv4Text(d.address) + "/" + std::to_string(d.prefix)});
  }
  return out;
}

std::vector<BroadcastTarget> DiscoveryTargets(const UdpConfig& config) {
  return DiscoveryTargets(config.broadcastTo, DirectedBroadcasts(SystemInterfaces()));
}

std::vector<BroadcastTarget> PosixUdpEndpoint::BroadcastTargets() const {
  if (askedDirectly_.empty()) return DiscoveryTargets(config_);
  // Taken in as the command line's --address is, so both front ends ask the same targets.
  std::vector<std::pair<std::string, uint16_t>> targets = config_.broadcastTo;
  targets.insert(targets.end(), askedDirectly_.begin(), askedDirectly_.end());
  return DiscoveryTargets(targets, DirectedBroadcasts(SystemInterfaces()));
}

void PosixUdpEndpoint::SetAskedDirectly(
    const std::vector<std::pair<std::string, uint16_t>>& targets) {
  askedDirectly_ = targets;
}

uint16_t DevicePortFor(const UdpConfig& config,
                       const std::vector<std::pair<std::string, uint16_t>>& asked,
                       const std::string& ip) {
  // A device's own address is never a broadcast address, so only a unicast target matches.
  for (const auto& [target, port] : asked)
    if (target == ip) return port;
  for (const auto& [target, port] : config.broadcastTo)
    if (target == ip) return port;
  return config.devicePort;
}

void PosixUdpEndpoint::Broadcast(const uint8_t* data, size_t len) {
  // Kept whole (an EndpointError with its address), not copied into its base class.
  std::exception_ptr firstRefusal;
  bool sent = false;
  for (const BroadcastTarget& target : BroadcastTargets()) {
    try {
      Send(target.ip, target.port, data, len);
      sent = true;
    } catch (const std::system_error&) {
      if (!firstRefusal) firstRefusal = std::current_exception();
    }
  }
  if (!sent && firstRefusal) std::rethrow_exception(firstRefusal);
}

size_t PosixUdpEndpoint::Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from) {
  int wait = timeoutMs == kDefaultTimeout ? config_.timeoutMs : timeoutMs;
  if (wait < 0) wait = 0;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait);
  // Bounded, so that a stream of empty datagrams cannot keep the caller here.
  for (int skipped = 0; skipped < kMaxSkippedDatagrams; ++skipped) {
    auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (!WaitReadable(fd_, remaining > 0 ? static_cast<int>(remaining) : 0)) return 0;
    const long r = UdpReceiveFrom(fd_, buf, cap, from, nullptr);
    if (r < 0) {
      // EINTR, or a datagram dropped between the wait and the read: keep waiting. An ICMP
      // error reported for an earlier send to an absent device is not a reason to stop either.
      const int error = UdpLastError();
      if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ECONNREFUSED)
        continue;
      throw std::system_error(error, UdpErrorCategory(), "UDP receive");
    }
    // An empty datagram would read as "time-out" to every caller; it carries nothing.
    if (r == 0) continue;
    return static_cast<size_t>(r);
  }
  return 0;
}

}  // namespace orvu
